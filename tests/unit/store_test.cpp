// The store: one state, replaced field by field, saved a while after the
// last change (on a thread of its own in the program).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "bridge/registry.hpp"
#include "core/dates.hpp"
#include "core/save_thread.hpp"
#include "core/store.hpp"

namespace brisko {
namespace {

// A vault that records what it was asked to write. Its jobs may run on the
// save thread, so what they write is guarded; `gate`, when closed, holds a
// job until the test opens it.
class RecordingVault : public BusinessVault {
 public:
  bool keysHeld = true;
  std::atomic<WriteOutcome> outcome{WriteOutcome::Written};
  Json registry;
  std::vector<std::string> landed;  // what saved() heard, on the core thread

  class Job final : public SaveJob {
   public:
    Job(RecordingVault& v, std::string snapshot) : v_(v), snapshot_(std::move(snapshot)) {}
    Outcome run() override {
      std::unique_lock lock(v_.mutex_);
      v_.opened_.wait(lock, [this] { return v_.gateOpen_; });
      v_.written_.push_back(snapshot_);
      v_.threads_.push_back(std::this_thread::get_id());
      return v_.outcome;
    }
    const std::string& failure() const override { return why_; }

   private:
    RecordingVault& v_;
    std::string snapshot_;
    std::string why_ = "the disk said no";
  };

  bool canSave(const State&) override { return keysHeld; }
  std::unique_ptr<SaveJob> saveJob(const std::string&, const State& state) override {
    return std::make_unique<Job>(*this, businessSnapshot(state));
  }
  void saved(const std::string& bizId, SaveJob&, SaveJob::Outcome) override { landed.push_back(bizId); }
  void storeRegistry(const Json& businesses) override { registry = businesses; }

  std::vector<std::string> written() {
    std::lock_guard lock(mutex_);
    return written_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  void closeGate() {
    std::lock_guard lock(mutex_);
    gateOpen_ = false;
  }
  void openGate() {
    {
      std::lock_guard lock(mutex_);
      gateOpen_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool gateOpen_ = true;
  std::vector<std::string> written_;
  std::vector<std::thread::id> threads_;
};

// Runs a real Store on time moved by hand: the clock stands still, so time stamps can be compared
// exactly, and a save wait passes only through timers.advance, without real waiting. The clock,
// random source and timers come before the store because members are built in declared order and
// the store is given all three.
struct StoreFixture : ::testing::Test {
  FixedClock clock{1767225600000};  // 2026-01-01T00:00:00Z
  SeededRandom random{7};
  ManualTimers timers;
  Store store{clock, random, timers};
  RecordingVault vault;

  // Gives the store what a save needs: an active business and a vault to write to. Before this
  // call flushSave returns false.
  void openBusiness(const std::string& name = "Sharma Traders") {
    Json profile = emptyBusinessProfile();
    profile["name"] = name;
    store.setState({{"activeBizId", Field::of(Json("biz_1"))},
                    {"locked", Field::of(Json(false))},
                    {"business", Field::of(profile)}});
    store.attachVault(&vault);
  }
  // Goes through commit, which starts the save wait. It replaces the whole fees list, so after
  // several calls just the last fee is left to be found in a snapshot.
  void change(int n) {
    store.commit({{"fees", Field::of(makeList({makeRecord({{"id", "fee_" + std::to_string(n)}})}))}});
  }
};

TEST_F(StoreFixture, TenChangesInABurstSaveOnceAPauseAfterTheLast) {
  openBusiness();
  for (int i = 0; i < 10; ++i) {
    change(i);
    timers.advance(30);
    clock.advance(30);
  }
  EXPECT_TRUE(vault.written().empty());
  timers.advance(Store::kSaveDelayMs - 31);  // just before the pause is over
  EXPECT_TRUE(vault.written().empty());
  timers.advance(1);
  ASSERT_EQ(vault.written().size(), 1u);
  EXPECT_NE(vault.written()[0].find("fee_9"), std::string::npos);
}

// Editing that never pauses is still saved: no change waits longer than
// the longest wait for its save.
TEST_F(StoreFixture, SteadyEditingIsSavedEveryFewSecondsAllTheSame) {
  openBusiness();
  const int64_t step = 310;  // a change every 310 ms, for a minute
  for (int64_t t = 0, n = 0; t < 60'000; t += step, ++n) {
    change(static_cast<int>(n));
    timers.advance(step);
    clock.advance(step);
  }
  const size_t saves = vault.written().size();
  EXPECT_GE(saves, 60'000 / static_cast<size_t>(Store::kLongestSaveWaitMs) - 1);
  EXPECT_LE(saves, 60'000 / static_cast<size_t>(Store::kLongestSaveWaitMs - Store::kSaveDelayMs) + 1);
}

TEST_F(StoreFixture, FlushSaveDuringTheWaitSavesOnceAndCancelsTheTimer) {
  openBusiness();
  change(1);
  EXPECT_TRUE(store.flushSave());
  timers.advance(1000);
  EXPECT_EQ(vault.written().size(), 1u);
  EXPECT_FALSE(store.savePending());
}

TEST_F(StoreFixture, SavingWithoutAVaultOrBusinessReportsFalse) {
  EXPECT_FALSE(store.flushSave());  // no active business
  openBusiness();
  store.attachVault(nullptr);
  EXPECT_FALSE(store.flushSave());  // no vault
  store.attachVault(&vault);
  vault.keysHeld = false;
  EXPECT_FALSE(store.flushSave());  // locked keys
  EXPECT_TRUE(vault.written().empty());
}

TEST_F(StoreFixture, ASuccessfulSavePutsTheBusinessFirstInTheRegistry) {
  openBusiness();
  store.setState({{"businesses", Field::of(Json::array({{{"id", "biz_0"}, {"name", "Old"}, {"updatedAt", "x"}},
                                                         {{"id", "biz_1"}, {"name", "Stale"}, {"updatedAt", "x"}}}))}});
  ASSERT_TRUE(store.flushSave());
  const Value& list = store.getState().value("businesses");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["id"], "biz_1");
  EXPECT_EQ(list[0]["name"], "Sharma Traders");
  EXPECT_EQ(list[0]["updatedAt"], "2026-01-01T00:00:00.000Z");
  EXPECT_EQ(list[1]["id"], "biz_0");
  EXPECT_EQ(vault.registry, list);
  EXPECT_EQ(store.getState().value("lastSaved"), "2026-01-01T00:00:00.000Z");
}

// Only a write refused for lack of space says the device is full; a large
// business saved without trouble says nothing of the kind.
TEST_F(StoreFixture, ALargeBusinessSavesWithoutSayingTheDeviceIsFull) {
  openBusiness();
  Json big = {{"id", "ing_big"}, {"note", std::string(5'000'000, 'x')}};
  store.setState({{"ingredients", Field::of(makeList({makeRecord(big)}))}});
  EXPECT_TRUE(store.flushSave());
  EXPECT_EQ(store.getState().value("storageFull"), false);
  EXPECT_EQ(store.getState().value("saveFailure"), nullptr);
}

TEST_F(StoreFixture, AQuotaRefusalFlagsStorageFullAndOtherFailuresLeaveIt) {
  openBusiness();
  vault.outcome = BusinessVault::WriteOutcome::Failed;
  EXPECT_FALSE(store.flushSave());
  EXPECT_EQ(store.getState().value("storageFull"), false);
  EXPECT_EQ(store.getState().value("saveFailure"), "Your latest changes are not saved: the disk said no.");
  vault.outcome = BusinessVault::WriteOutcome::QuotaExceeded;
  EXPECT_FALSE(store.flushSave());
  EXPECT_EQ(store.getState().value("storageFull"), true);
  EXPECT_EQ(store.getState().value("lastSaved"), nullptr);
  vault.outcome = BusinessVault::WriteOutcome::Written;
  EXPECT_TRUE(store.flushSave());
  EXPECT_EQ(store.getState().value("storageFull"), false);
}

// On the save thread: the core thread goes on while a save is written, a
// change made meanwhile is saved by the next save (never one overtaking
// the other), and what came of each is taken on the core thread.
struct BackgroundSaves : StoreFixture {
  std::mutex posted;
  std::vector<std::function<void()>> queue;  // the core thread's queue, run by drain()
  SaveThread thread{[this](std::function<void()> fn) {
    std::lock_guard lock(posted);
    queue.push_back(std::move(fn));
  }};
  void drain() {
    std::vector<std::function<void()>> now;
    {
      std::lock_guard lock(posted);
      now.swap(queue);
    }
    for (auto& fn : now) fn();
  }
  void SetUp() override { store.setSaveThread(&thread); }
};

TEST_F(BackgroundSaves, ChangesDuringASaveAreSavedByTheNextOneInOrder) {
  openBusiness();
  vault.closeGate();  // the first save holds on the save thread
  change(1);
  timers.advance(Store::kSaveDelayMs);
  EXPECT_TRUE(store.savePending());
  change(2);  // the core thread is free while the save waits
  change(3);
  bool answered = false, saved = false;
  store.saveNow([&](bool ok) {
    answered = true;
    saved = ok;
  });
  EXPECT_FALSE(answered);  // it waits for a save after the one in flight
  vault.openGate();
  thread.waitIdle();
  drain();  // the first lands and the next starts
  thread.waitIdle();
  drain();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(saved);
  const auto written = vault.written();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_NE(written[0].find("fee_1"), std::string::npos);
  EXPECT_NE(written[1].find("fee_3"), std::string::npos);
  for (const auto& id : vault.threads()) EXPECT_NE(id, std::this_thread::get_id());
  EXPECT_EQ(vault.landed.size(), 2u);
  EXPECT_EQ(store.getState().value("lastSaved"), "2026-01-01T00:00:00.000Z");
  EXPECT_FALSE(store.savePending());
}

// Flushing (lock, switch, exit) waits for the save in flight and then saves
// what came after it, here; the one in flight is taken once.
TEST_F(BackgroundSaves, AFlushWaitsForTheSaveInFlightAndSavesTheRest) {
  openBusiness();
  change(1);
  timers.advance(Store::kSaveDelayMs);
  change(2);
  EXPECT_TRUE(store.flushSave());
  drain();  // the first save's own landing finds it already taken
  const auto written = vault.written();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_NE(written[1].find("fee_2"), std::string::npos);
  EXPECT_EQ(vault.landed.size(), 2u);
  EXPECT_FALSE(store.savePending());
}

TEST_F(StoreFixture, ListenersGetNewAndPreviousStateAndUntouchedFieldsKeepIdentity) {
  const List staffBefore = store.getState().list("staff");
  std::vector<std::string> changed;
  // The listener overwrites changed at each call. It is emptied after unsubscribing, so a late
  // call would fill it again and show.
  auto unsubscribe = store.subscribe([&](const State& next, const State& prev) {
    changed = next.changedFrom(prev);
    EXPECT_EQ(next.list("staff"), prev.list("staff"));
  });
  change(1);
  EXPECT_EQ(changed, std::vector<std::string>{"fees"});
  EXPECT_EQ(store.getState().list("staff"), staffBefore);
  unsubscribe();
  changed.clear();
  change(2);
  EXPECT_TRUE(changed.empty());
}

TEST_F(StoreFixture, SettingTheSameRecordsTellsNoListener) {
  int calls = 0;
  auto unsubscribe = store.subscribe([&](const State&, const State&) { ++calls; });
  // Hands back the very field the state already holds; with nothing changed by identity, listeners
  // are not called.
  store.setState({{"staff", store.getState().get("staff")}});
  EXPECT_EQ(calls, 0);
  unsubscribe();
}

TEST_F(StoreFixture, TheReadableExportWrapsTheSnapshotAndLeavesOutTheOwnersSecrets) {
  Json profile = emptyBusinessProfile();
  profile["name"] = "Sharma Traders";
  profile["securityQuestion"] = {{"id", "pet"}, {"answer", "Moti"}};
  profile["smtpPass"] = "mailbox-secret";
  store.setState({{"business", Field::of(profile)}});
  // Both secrets sit in the profile in different forms, one nested in a record and one plain text,
  // and the search is for their values, so moving them to another field would not hide them.
  const std::string text = exportPlain(store);
  auto parsed = parseJson(text);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.value()["app"], "tandora");
  EXPECT_EQ(parsed.value()["version"], 3);
  EXPECT_EQ(parsed.value()["exportedAt"], "2026-01-01T00:00:00.000Z");
  EXPECT_EQ(parsed.value()["data"]["business"]["name"], "Sharma Traders");
  EXPECT_EQ(text.find("Moti"), std::string::npos);
  EXPECT_EQ(text.find("mailbox-secret"), std::string::npos);
  EXPECT_NE(text.find("\n  \"data\": {"), std::string::npos);  // indented by two spaces

  // The page reading the state never receives them either.
  OpContext ctx{store};
  // The operation takes one argument, a list of field names, hence a list within a list. It is
  // spelt with Json::array because plain nested braces around two texts would be read as a record
  // with the member "business".
  auto seen = operations().call(ctx, "getState", Json::array({Json::array({"business", "session"})}));
  ASSERT_TRUE(seen.ok()) << seen.error();
  EXPECT_EQ(seen.value()["business"]["name"], "Sharma Traders");
  const std::string all = toJsonText(seen.value());
  EXPECT_EQ(all.find("Moti"), std::string::npos);
  EXPECT_EQ(all.find("mailbox-secret"), std::string::npos);
  // Leaving the secrets out works on what is handed over; the state keeps its own profile
  // unchanged.
  EXPECT_EQ(textField(store.getState().value("business"), "smtpPass"), "mailbox-secret");  // kept in the store
}

TEST(Ids, UidHasPrefixBase36TimeAndSixRandomCharacters) {
  FixedClock clock{1767225600000};
  SeededRandom random{1};
  const std::string id = uid("sale", clock, random);
  ASSERT_EQ(id.rfind("sale_", 0), 0u);
  const std::string rest = id.substr(5);
  // After the five characters of "sale_" come eight for the time and six random ones, so cutting
  // six off the end leaves the time.
  EXPECT_EQ(rest.substr(0, rest.size() - 6), "mjuohs00");  // 1767225600000 in base 36
  EXPECT_EQ(rest.size(), 8u + 6u);
  // The clock has not moved, so the difference comes from the random source going on to its next
  // values.
  EXPECT_NE(uid("sale", clock, random), id);  // same millisecond, still unique
}

TEST(Dates, LocalDatesInstantsAndTheShortIndianForm) {
  // Tests run with TZ=Asia/Kolkata: 20:00 UTC on 31 Dec is already 1 Jan there.
  FixedClock clock{1767211200000};  // 2025-12-31T20:00:00Z
  // India is 5 h 30 min ahead of UTC, so the instant is 01:30 on 1 January there. The day and
  // month follow local time, while nowISO stays in UTC and still shows 31 December.
  EXPECT_EQ(todayISO(clock), "2026-01-01");
  EXPECT_EQ(monthISO(clock), "2026-01");
  EXPECT_EQ(nowISO(clock), "2025-12-31T20:00:00.000Z");
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"2026-01-05", "5 Jan 2026"},
               {"", "—"},
               {"2026-09-15", "15 Sept 2026"},
               {"2025-12-31T20:00:00.000Z", "1 Jan 2026"},
               {"not a date", "not a date"}};
  // A full instant is moved to local time before its day is taken, which turns 31 December into 1
  // January. Empty text becomes a dash, and text that is no date comes back as it was.
  for (const auto& c : cases) EXPECT_EQ(fmtDate(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace brisko
