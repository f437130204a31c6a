// Guessing the owner PIN through `unlock`: after five wrong PINs in a row
// every answer waits, twice as long each time up to a minute, across
// restarts; a right PIN starts the count again, and the wrong attempts are
// written into the activity log of the business that opens.
#include <gtest/gtest.h>

#include <optional>

#include "bridge/registry.hpp"
#include "core/vault/unlock_guard.hpp"
#include "core/vault/vault.hpp"
#include "device_fixture.hpp"
#include "vault_device.hpp"

namespace brisko {
namespace {

struct UnlockGuardTest : FolderTest {
  std::filesystem::path file = dir / "brisko.db";
};

// One call of unlock as the page makes it, and its answer once there is one.
struct Attempt {
  std::optional<Result<Json>> answer;
  Attempt(VaultDevice& d, const std::string& pin) {
    OpContext ctx{d.store, d.vault.get()};
    operations().callAsync(ctx, "unlock", Json::array({pin}), [this](Result<Json> r) { answer = std::move(r); });
  }
  bool answered() const { return answer.has_value(); }
  Json value() const { return answer && answer->ok() ? answer->value() : Json("no answer"); }
};

// Sends `pin` and gives how long (in steps of 100 ms of the store's timers)
// the answer took, with the answer.
std::pair<int64_t, Json> timedAttempt(VaultDevice& d, const std::string& pin) {
  Attempt a(d, pin);
  int64_t waited = 0;
  while (!a.answered() && waited < 120000) {
    d.timers.advance(100);
    waited += 100;
  }
  return {waited, a.value()};
}

TEST_F(UnlockGuardTest, WrongPinsInARowMakeEachAnswerWaitLongerAcrossRestarts) {
  {
    VaultDevice d(file);
    d.vault->setupPin("482913", {{"name", "Verma Stores"}}).value();
    ASSERT_TRUE(d.vault->lock().ok());
    // Five wrong PINs answer at once, then the waits double.
    const int64_t waits[] = {0, 0, 0, 0, 0, 1000, 2000, 4000};
    for (const int64_t wait : waits) {
      const auto [waited, answer] = timedAttempt(d, "111111");
      EXPECT_EQ(answer, false);
      EXPECT_EQ(waited, wait);
    }
  }
  // A restart keeps the count; the right PIN waits its turn like any other,
  // then opens and starts the count again.
  VaultDevice d(file);
  EXPECT_EQ(timedAttempt(d, "111111"), std::make_pair(int64_t{8000}, Json(false)));
  EXPECT_EQ(timedAttempt(d, "482913"), std::make_pair(int64_t{16000}, Json(true)));
  size_t recorded = 0;
  for (const auto& e : *d.state().list("auditLogs")) recorded += e->at("action") == "security.unlock_failed" ? 1 : 0;
  EXPECT_EQ(recorded, 9u);
  ASSERT_TRUE(d.vault->lock().ok());
  EXPECT_EQ(timedAttempt(d, "111111"), std::make_pair(int64_t{0}, Json(false)));
}

TEST_F(UnlockGuardTest, TheWrongAttemptsAreRecordedInTheBusinessThatOpens) {
  VaultDevice d(file);
  d.vault->setupPin("482913", {{"name", "Verma Stores"}}).value();
  ASSERT_TRUE(d.vault->lock().ok());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(timedAttempt(d, "000000").second, false);
  EXPECT_EQ(timedAttempt(d, "482913").second, true);
  const Records& logs = *d.state().list("auditLogs");
  ASSERT_EQ(logs.size(), 4u);  // newest first: the unlock, then the three wrong PINs
  EXPECT_EQ(logs[0]->at("action"), "security.unlock");
  for (size_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(logs[i]->at("action"), "security.unlock_failed");
    EXPECT_EQ(logs[i]->at("module"), "security");
    EXPECT_EQ(logs[i]->at("outcome"), "failure");
    EXPECT_EQ(logs[i]->at("summary"), "Wrong PIN at the lock screen on 01 Jan 2026, 05:30:00 am");
  }
  // Recorded once: the next unlock adds only itself.
  ASSERT_TRUE(d.vault->lock().ok());
  EXPECT_EQ(timedAttempt(d, "482913").second, true);
  EXPECT_EQ(d.state().list("auditLogs")->size(), 5u);
}

// Sending attempts all at once gains nothing: they are checked one at a
// time, each after the wait the ones before it earned.
TEST_F(UnlockGuardTest, AttemptsSentTogetherWaitAsIfSentOneAfterAnother) {
  VaultDevice d(file);
  d.vault->setupPin("482913", {{"name", "Verma Stores"}}).value();
  ASSERT_TRUE(d.vault->lock().ok());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(timedAttempt(d, "000000").second, false);
  std::vector<std::unique_ptr<Attempt>> burst;
  for (int i = 0; i < 3; ++i) burst.push_back(std::make_unique<Attempt>(d, "000000"));
  const auto answeredCount = [&] {
    size_t n = 0;
    for (const auto& a : burst) n += a->answered() ? 1 : 0;
    return n;
  };
  const struct {
    int64_t at;
    size_t answered;
  } steps[] = {{999, 0}, {1000, 1}, {2999, 1}, {3000, 2}, {6999, 2}, {7000, 3}};
  int64_t now = 0;
  for (const auto& s : steps) {
    d.timers.advance(s.at - now);
    now = s.at;
    EXPECT_EQ(answeredCount(), s.answered) << "at " << s.at << " ms";
  }
}

TEST(UnlockGuard, TheWaitDoublesFromOneSecondAndStopsAtAMinute) {
  ManualTimers timers;
  auto storage = DeviceStorage::open(":memory:").value();
  UnlockGuard guard(timers, *storage);
  const int64_t expected[] = {0, 0, 0, 0, 0, 1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
  for (const int64_t wait : expected) {
    EXPECT_EQ(guard.waitMs(), wait);
    guard.wrongSecret("2026-01-01T00:00:00.000Z");
  }
  guard.rightSecret();
  EXPECT_EQ(guard.waitMs(), 0);
  EXPECT_EQ(guard.unrecorded().times.size(), std::size(expected));  // still to be recorded
}

}  // namespace
}  // namespace brisko
