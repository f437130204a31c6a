#include "core/vault/unlock_guard.hpp"

#include <algorithm>

#include "core/vault/vault_format.hpp"
#include "platform/storage/device_storage.hpp"

namespace brisko {

UnlockGuard::UnlockGuard(Timers& timers, DeviceStorage& storage) : timers_(timers), storage_(storage) {}

void UnlockGuard::load() {
  if (loaded_) return;
  loaded_ = true;
  auto text = storage_.getKv(vaultkeys::kUnlockFailures);
  if (!text) return;
  auto parsed = parseJson(*text);
  if (!parsed.ok() || !parsed.value().is_object()) return;
  const Json& kept = parsed.value();
  if (const Json* n = field(kept, "inRow"); n && n->is_number_integer()) inRow_ = std::max<int64_t>(0, n->get<int64_t>());
  if (const Json* n = field(kept, "dropped"); n && n->is_number_integer())
    dropped_ = std::max<int64_t>(0, n->get<int64_t>());
  if (const Json* list = field(kept, "times"); list && list->is_array())
    for (const auto& t : *list)
      if (t.is_string() && times_.size() < kTimesKept) times_.push_back(t.get<std::string>());
}

// A failed write leaves the count in memory: the wait still holds for this run.
void UnlockGuard::keep() {
  if (inRow_ == 0 && times_.empty() && dropped_ == 0) {
    (void)storage_.removeKv(vaultkeys::kUnlockFailures);
    return;
  }
  (void)storage_.setKv(vaultkeys::kUnlockFailures,
                       toJsonText(Json{{"inRow", inRow_}, {"times", times_}, {"dropped", dropped_}}));
}

int64_t UnlockGuard::waitMs() {
  load();
  if (inRow_ < kFreeAttempts) return 0;
  const int64_t doublings = inRow_ - kFreeAttempts;
  if (doublings >= 6) return kLongestWaitMs;  // 64 s is past the longest already
  return std::min(kLongestWaitMs, kFirstWaitMs << doublings);
}

void UnlockGuard::wrongSecret(const std::string& at) {
  load();
  ++inRow_;
  times_.push_back(at);
  if (times_.size() > kTimesKept) {
    times_.erase(times_.begin());
    ++dropped_;
  }
  keep();
}

void UnlockGuard::rightSecret() {
  load();
  if (inRow_ == 0) return;
  inRow_ = 0;
  keep();
}

UnlockGuard::Unrecorded UnlockGuard::unrecorded() {
  load();
  return {times_, dropped_};
}

void UnlockGuard::forgetUnrecorded() {
  load();
  if (times_.empty() && dropped_ == 0) return;
  times_.clear();
  dropped_ = 0;
  keep();
}

void UnlockGuard::inTurn(std::function<void()> attempt) {
  waiting_.push_back(std::move(attempt));
  if (!running_) runNext();
}

// Each attempt's wait is worked out when its turn comes, after the answer to
// the one before it, so a burst of attempts waits as long as the same
// attempts sent one after the other.
void UnlockGuard::runNext() {
  while (!waiting_.empty()) {
    const int64_t wait = waitMs();
    if (wait > 0) {
      running_ = true;
      timers_.after(wait, [this] {
        running_ = false;
        auto attempt = std::move(waiting_.front());
        waiting_.pop_front();
        attempt();
        runNext();
      });
      return;
    }
    auto attempt = std::move(waiting_.front());
    waiting_.pop_front();
    attempt();
  }
}

}  // namespace brisko
