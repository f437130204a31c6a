#pragma once
// Slows down guessing of the owner secret. After five wrong secrets in a row
// every attempt waits before it is checked: one second, twice as long at each
// further wrong secret, at most a minute; a right secret starts the count
// again. Attempts are checked one at a time, so many sent at once gain
// nothing. The count and the times of the wrong attempts live in the device
// database, so a restart neither shortens the wait nor loses what the
// activity log is still to show.
//
// Thread: the core thread; waits run on the store's timers.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/store.hpp"

namespace brisko {

class DeviceStorage;

class UnlockGuard {
 public:
  static constexpr int64_t kFreeAttempts = 5;
  static constexpr int64_t kFirstWaitMs = 1000;
  static constexpr int64_t kLongestWaitMs = 60000;
  static constexpr size_t kTimesKept = 100;

  UnlockGuard(Timers& timers, DeviceStorage& storage);

  // Runs `attempt` in its turn, after the wait the wrong secrets before it earned.
  void inTurn(std::function<void()> attempt);
  // How long the next attempt waits.
  int64_t waitMs();

  void wrongSecret(const std::string& at);
  void rightSecret();

  // Wrong attempts not yet written into an activity log: their times, oldest
  // first, and how many older ones were past what is kept.
  struct Unrecorded {
    std::vector<std::string> times;
    int64_t dropped = 0;
  };
  Unrecorded unrecorded();
  void forgetUnrecorded();

 private:
  void load();
  void keep();
  void runNext();

  Timers& timers_;
  DeviceStorage& storage_;
  bool loaded_ = false;
  int64_t inRow_ = 0;
  std::vector<std::string> times_;
  int64_t dropped_ = 0;
  std::deque<std::function<void()>> waiting_;
  bool running_ = false;  // an attempt is waiting for its turn on a timer
};

}  // namespace brisko
