#pragma once
// The core thread: one event loop that owns the store. Every operation, timer
// and state change runs here, one at a time; other threads hand work to it
// through context() and never touch the store themselves.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/policy.hpp"
#include "core/json.hpp"
#include "core/result.hpp"

namespace boost::asio {
class io_context;
}

namespace brisko {

class CoreLoop {
 public:
  // Runs on the core thread after every change of the state, with the new
  // revision (1, 2, ...) and the names of the top-level fields whose identity
  // changed.
  using ChangeSink = std::function<void(uint64_t rev, std::vector<std::string> changed)>;
  // Called on the core thread with a line for the host log: an operation
  // that failed by throwing, a save that could not be written.
  using LogSink = std::function<void(const std::string& line)>;

  // `storageFile` is the device database (the vault and device keys); empty
  // runs without one, and the vault's operations then refuse.
  // `caller`: whom the operations' policies see calling (the page through the
  // bridge, or `brisko call`).
  CoreLoop(ChangeSink onChange, LogSink log, std::filesystem::path storageFile, Caller caller = Caller::Page);
  ~CoreLoop();
  CoreLoop(const CoreLoop&) = delete;
  CoreLoop& operator=(const CoreLoop&) = delete;

  // Opens the device database and starts the core thread. Once. Error: why
  // the database could not be opened (the loop runs without it then).
  Result<bool> start();
  // Saves a pending change (logging what could not be saved), ends the loop
  // and waits for the thread. Safe to call twice.
  void stop();

  // The loop to post work to (boost::asio::post). Any thread.
  boost::asio::io_context& context();

  // Any thread but the core thread, while the loop runs: saves a pending
  // change now and gives the sentence to warn with when the open business
  // still has changes that could not be saved, so the window can ask before
  // it closes.
  std::optional<std::string> unsavedWarning();

  // Core thread only: runs the registered operation `op` with `args` on the
  // store. Unknown names and bad arguments give an Error; an operation that
  // throws gives an Error too, so the loop never dies of one call.
  Result<Json> call(const std::string& op, const Json& args);

  // Core thread only: runs any operation, including those that wait for the
  // network; `reply` runs exactly once on the core thread with the answer.
  void callAsync(const std::string& op, const Json& args, std::function<void(Result<Json>)> reply);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brisko
