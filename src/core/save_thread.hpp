#pragma once
// The thread that writes whole businesses, so no operation waits for a save.
//
// A save is prepared on the core thread (a copy of the immutable state and
// of the keys it needs), its work runs here, and what comes of it is handed
// back to the core thread, which alone touches the store. Works run one at a
// time in the order given, so saves never overtake each other.
//
// Threads: run() and waitIdle() are called from the core thread; the works
// run on the save thread; each `done` is handed to `toCoreThread`.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace brisko {

class SaveThread {
 public:
  // Hands a callback to the core thread to run there, later.
  using Post = std::function<void(std::function<void()>)>;
  explicit SaveThread(Post toCoreThread);
  // Runs the works still queued, then ends the thread.
  ~SaveThread();
  SaveThread(const SaveThread&) = delete;
  SaveThread& operator=(const SaveThread&) = delete;

  // Runs `work` here, then posts `done` to the core thread.
  void run(std::function<void()> work, std::function<void()> done);
  // Returns once every work given so far has run (their `done` may not have
  // run yet: the core thread is the caller, and busy here).
  void waitIdle();

 private:
  struct Task {
    std::function<void()> work, done;
  };
  void loop();

  Post post_;  // constant after construction
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Task> tasks_;  // guarded by mutex_
  bool busy_ = false;       // guarded by mutex_: a work is running
  bool stopping_ = false;   // guarded by mutex_
  std::thread thread_;      // last, so it starts once the rest is made
};

}  // namespace brisko
