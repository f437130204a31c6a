/*
 * Runs an Asio event loop on one dedicated thread and keeps the store, vault and timers on it.
 * start() wires everything up while no other thread exists, then hands it to the loop; from then
 * on other threads get in by posting to context(). State changes come back out through the change
 * sink with a rising revision, and operations go to the registry with a context built for each
 * call. stop() takes the wiring apart on the loop itself before joining the thread.
 */
#include "bridge/core_loop.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <future>
#include <map>
#include <thread>

#include "bridge/registry.hpp"
#include "core/clock.hpp"
#include "core/store.hpp"
#include "core/save_thread.hpp"
#include "core/vault/vault.hpp"
#include "platform/storage/device_storage.hpp"
#include "platform/http/http_client.hpp"
#include "shell/device_prefs.hpp"

namespace asio = boost::asio;

namespace brisko {

namespace {

// The store's timers on the core loop (save debounce and the like).
// Core thread only.
class AsioTimers final : public Timers {
 public:
  explicit AsioTimers(asio::io_context& ioc) : ioc_(ioc) {}

  // The map holds the timer alive while it waits; the handler knows it only by id. Ids count up
  // from 1 and are not reused, so a late handler cannot mistake a newer timer for its own. A
  // negative delay counts as 0: after(-5, fn) fires on the next turn of the loop, not inside this
  // call.
  Id after(int64_t ms, std::function<void()> fn) override {
    const Id id = next_++;
    auto timer = std::make_shared<asio::steady_timer>(ioc_, std::chrono::milliseconds(ms < 0 ? 0 : ms));
    timers_.emplace(id, timer);
    timer->async_wait([this, id, fn = std::move(fn)](const boost::system::error_code& ec) {
      // A timer cancelled after it fired is gone from the map: do not run it.
      if (ec || timers_.erase(id) == 0) return;
      // The entry is already erased here, so fn may set a new timer or cancel this id without
      // harm.
      fn();
    });
    return id;
  }

  void cancel(Id id) override {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->cancel();
    timers_.erase(it);
  }

  void cancelAll() {
    for (auto& [id, timer] : timers_) timer->cancel();
    timers_.clear();
  }

 private:
  asio::io_context& ioc_;
  Id next_ = 1;
  std::map<Id, std::shared_ptr<asio::steady_timer>> timers_;
};

}  // namespace

// Members are built top to bottom and destroyed bottom to top: ioc must stay above the work guard,
// timers and web client, which are built on it, and timers above the store that takes them.
struct CoreLoop::Impl {
  Impl(ChangeSink change, LogSink logSink, std::filesystem::path file, Caller who)
      : caller(who),
        onChange(std::move(change)),
        log(std::move(logSink)),
        storageFile(std::move(file)),
        work(asio::make_work_guard(ioc)),
        timers(ioc),
        store(systemClock(), systemRandom(), timers),
        web(ioc) {}

  const Caller caller;
  ChangeSink onChange;    // constant after construction
  LogSink log;            // constant after construction
  const std::filesystem::path storageFile;
  asio::io_context ioc;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  // Core thread only from start() on:
  AsioTimers timers;
  Store store;
  std::unique_ptr<DeviceStorage> storage;
  std::unique_ptr<Vault> vault;  // uses storage; declared after it so it goes first
  // Writes whole businesses beside the core thread; what comes of a save is
  // posted back to the loop. Goes before the vault and storage it writes through.
  std::unique_ptr<SaveThread> saveThread;
  HttpClient web;
  uint64_t rev = 0;
  std::function<void()> unsubscribe;
  std::thread thread;
};

CoreLoop::CoreLoop(ChangeSink onChange, LogSink log, std::filesystem::path storageFile, Caller caller)
    : impl_(std::make_unique<Impl>(std::move(onChange), std::move(log), std::move(storageFile), caller)) {}

// Joining must come before Impl goes: destroying a std::thread that is still joinable ends the
// program.
CoreLoop::~CoreLoop() { stop(); }

Result<bool> CoreLoop::start() {
  Impl& c = *impl_;
  if (c.thread.joinable()) return true;
  // Opened before the thread starts and used only on it afterwards.
  Result<bool> opened = true;
  if (c.log) c.store.setLog(c.log);
  if (!c.storageFile.empty()) {
    std::error_code ec;
    // The error code keeps this from throwing, for instance on a bare file name, whose parent path
    // is empty. It is not looked at; start()'s answer rests on the open below.
    std::filesystem::create_directories(c.storageFile.parent_path(), ec);
    auto storage = DeviceStorage::open(c.storageFile.string());
    if (storage.ok()) {
      // Moved into Impl first because the vault is given a reference to the object there.
      c.storage = std::move(storage).value();
      c.vault = std::make_unique<Vault>(c.store, *c.storage);
      c.store.attachVault(c.vault.get());
      c.store.setOpenSteps(operations().businessOpenSteps());
      // Completions are posted, not run on the saving thread, so they reach the store only on the
      // core thread.
      c.saveThread = std::make_unique<SaveThread>([&c](std::function<void()> done) { asio::post(c.ioc, std::move(done)); });
      c.store.setSaveThread(c.saveThread.get());
      loadDevicePrefs(c.store, *c.storage);
    } else {
      // A failed open is only remembered: the loop still starts, and operations then see a null
      // vault and storage.
      opened = storage.failure();
    }
  }
  // Subscribed before the thread starts, so no change goes unannounced.
  c.unsubscribe = c.store.subscribe([&c](const State& next, const State& prev) {
    // The first change after subscribing is revision 1. The count goes up even when no sink is
    // set.
    ++c.rev;
    if (c.onChange) c.onChange(c.rev, next.changedFrom(prev));
  });
  // The work guard keeps run() from returning while the queue is empty.
  c.thread = std::thread([&c] { c.ioc.run(); });
  return opened;
}

// Must not be called on the core thread, which would be joining itself. The steps are posted so
// they run after work already queued and never beside an operation; the save comes first, while
// the vault and save thread are still attached. After the join the thread is no longer joinable,
// so a second call returns at once.
void CoreLoop::stop() {
  Impl& c = *impl_;
  if (!c.thread.joinable()) return;
  asio::post(c.ioc, [&c] {
    (void)c.store.flushSave();
    c.store.setSaveThread(nullptr);
    if (c.store.unsavedAfterFailure() && c.log) {
      const Value& id = c.store.getState().value("activeBizId");
      // The id is read only when it is text, since get<std::string>() throws on null.
      c.log("exiting with unsaved changes to business " + (id.is_string() ? id.get<std::string>() : "") + ": " +
            c.store.saveFailureReason());
    }
    c.store.attachVault(nullptr);
    c.timers.cancelAll();
    if (c.unsubscribe) c.unsubscribe();
    c.work.reset();
    // Makes run() return without running handlers still queued; releasing the guard alone would
    // let them finish first.
    c.ioc.stop();
  });
  c.thread.join();
}

boost::asio::io_context& CoreLoop::context() { return impl_->ioc; }

std::optional<std::string> CoreLoop::unsavedWarning() {
  Impl& c = *impl_;
  if (!c.thread.joinable()) return std::nullopt;
  // Capturing this local by reference works because the caller blocks on the future until the loop
  // has set it.
  std::promise<std::optional<std::string>> answer;
  asio::post(c.ioc, [&c, &answer] {
    (void)c.store.flushSave();
    if (!c.store.unsavedAfterFailure()) return answer.set_value(std::nullopt);
    answer.set_value("Your latest changes could not be saved (" + c.store.saveFailureReason() +
                     "). Closing Brisko now loses them.");
  });
  return answer.get_future().get();
}

Result<Json> CoreLoop::call(const std::string& op, const Json& args) {
  OpContext ctx{impl_->store, impl_->vault.get(), impl_->storage.get(), &impl_->web, impl_->caller};
  try {
    return operations().call(ctx, op, args);
  } catch (const std::exception&) {
    // The log and the answer name only the operation; the exception's own text goes to neither.
    if (impl_->log) impl_->log("operation " + op + " failed unexpectedly");
    return Error{"The operation " + op + " failed unexpectedly."};
  }
}

void CoreLoop::callAsync(const std::string& op, const Json& args, std::function<void(Result<Json>)> reply) {
  OpContext ctx{impl_->store, impl_->vault.get(), impl_->storage.get(), &impl_->web, impl_->caller};
  // The operation may have answered before it threw; the caller still hears once.
  auto answered = std::make_shared<bool>(false);
  // The flag is shared because std::function copies its captures: every copy of the reply must see
  // the same one. It is set before replying, so an operation that answers and then throws has its
  // error logged, while the second answer is dropped.
  Reply once = [answered, reply = std::move(reply)](Result<Json> r) {
    if (*answered) return;
    *answered = true;
    reply(std::move(r));
  };
  try {
    operations().callAsync(ctx, op, args, once);
  } catch (const std::exception&) {
    if (impl_->log) impl_->log("operation " + op + " failed unexpectedly");
    once(Error{"The operation " + op + " failed unexpectedly."});
  }
}

}  // namespace brisko
