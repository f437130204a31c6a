#pragma once
// The loopback HTTP server: the static front end and the bridge (/api/call,
// /api/events). Beast and Asio stay inside http_server.cpp.
//
// Thread: the server runs on a thread of its own. Each connection is its own
// coroutine there, so a long-lived event stream never holds up other
// requests; business work is handed to the core loop and its answer posted
// back.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace brisko {

class CoreLoop;
class HostLog;

struct ServerSettings {
  uint16_t port = 3925;
  std::filesystem::path staticRoot;  // the built front end
  std::string token;                 // the bridge key of this start; never logged
};

class LocalServer {
 public:
  // `core` and `log` must outlive the server.
  LocalServer(ServerSettings settings, CoreLoop& core, const HostLog& log);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // Binds 127.0.0.1:<port>. Error: the system's reason ("Address already in use").
  Result<bool> bind();
  // Starts answering on the server thread. After a successful bind(), once.
  void start();
  // Ends the server thread; open connections are dropped. Safe to call twice.
  void stop();

  // Any thread: tells every open event stream that the state changed.
  void publishChange(uint64_t rev, std::vector<std::string> changed);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brisko
