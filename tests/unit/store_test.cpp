// The store: one state, replaced field by field, saved 400 ms after the last change.
#include <gtest/gtest.h>

#include "bridge/registry.hpp"
#include "core/dates.hpp"
#include "core/store.hpp"

namespace brisko {
namespace {

// A vault that records what it was asked to write.
class RecordingVault : public BusinessVault {
 public:
  bool keysHeld = true;
  WriteOutcome outcome = WriteOutcome::Written;
  std::vector<std::string> written;
  Json registry;

  bool canSave(const State&) override { return keysHeld; }
  WriteOutcome write(const std::string&, const State&, const std::string& snapshot) override {
    written.push_back(snapshot);
    return outcome;
  }
  void storeRegistry(const Json& businesses) override { registry = businesses; }
};

struct StoreFixture : ::testing::Test {
  FixedClock clock{1767225600000};  // 2026-01-01T00:00:00Z
  SeededRandom random{7};
  ManualTimers timers;
  Store store{clock, random, timers};
  RecordingVault vault;

  void openBusiness(const std::string& name = "Sharma Traders") {
    Json profile = emptyBusinessProfile();
    profile["name"] = name;
    store.setState({{"activeBizId", Field::of(Json("biz_1"))},
                    {"locked", Field::of(Json(false))},
                    {"business", Field::of(profile)}});
    store.attachVault(&vault);
  }
  void change(int n) {
    store.commit({{"fees", Field::of(makeList({makeRecord({{"id", "fee_" + std::to_string(n)}})}))}});
  }
};

TEST_F(StoreFixture, TenChangesInABurstSaveOnce400msAfterTheLast) {
  openBusiness();
  for (int i = 0; i < 10; ++i) {
    change(i);
    timers.advance(30);
  }
  EXPECT_TRUE(vault.written.empty());
  timers.advance(369);  // 399 ms after the last change
  EXPECT_TRUE(vault.written.empty());
  timers.advance(1);
  ASSERT_EQ(vault.written.size(), 1u);
  EXPECT_NE(vault.written[0].find("fee_9"), std::string::npos);
}

TEST_F(StoreFixture, FlushSaveDuringTheWaitSavesOnceAndCancelsTheTimer) {
  openBusiness();
  change(1);
  EXPECT_TRUE(store.flushSave());
  timers.advance(1000);
  EXPECT_EQ(vault.written.size(), 1u);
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
  EXPECT_TRUE(vault.written.empty());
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

TEST_F(StoreFixture, AnOversizedSnapshotIsSavedAndFlagsStorageFullUntilASmallerSave) {
  openBusiness();
  Json big = {{"id", "ing_big"}, {"note", std::string(Store::kStorageFullChars, 'x')}};
  store.setState({{"ingredients", Field::of(makeList({makeRecord(big)}))}});
  EXPECT_TRUE(store.flushSave());
  EXPECT_EQ(store.getState().value("storageFull"), true);
  store.setState({{"ingredients", Field::of(emptyList())}});
  EXPECT_TRUE(store.flushSave());
  EXPECT_EQ(store.getState().value("storageFull"), false);
}

TEST_F(StoreFixture, AQuotaRefusalFlagsStorageFullAndOtherFailuresLeaveIt) {
  openBusiness();
  vault.outcome = BusinessVault::WriteOutcome::Failed;
  EXPECT_FALSE(store.flushSave());
  EXPECT_EQ(store.getState().value("storageFull"), false);
  vault.outcome = BusinessVault::WriteOutcome::QuotaExceeded;
  EXPECT_FALSE(store.flushSave());
  EXPECT_EQ(store.getState().value("storageFull"), true);
  EXPECT_EQ(store.getState().value("lastSaved"), nullptr);
}

TEST_F(StoreFixture, ListenersGetNewAndPreviousStateAndUntouchedFieldsKeepIdentity) {
  const List staffBefore = store.getState().list("staff");
  std::vector<std::string> changed;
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
  auto seen = operations().call(ctx, "getState", Json::array({Json::array({"business", "session"})}));
  ASSERT_TRUE(seen.ok()) << seen.error();
  EXPECT_EQ(seen.value()["business"]["name"], "Sharma Traders");
  const std::string all = toJsonText(seen.value());
  EXPECT_EQ(all.find("Moti"), std::string::npos);
  EXPECT_EQ(all.find("mailbox-secret"), std::string::npos);
  EXPECT_EQ(textField(store.getState().value("business"), "smtpPass"), "mailbox-secret");  // kept in the store
}

TEST(Ids, UidHasPrefixBase36TimeAndSixRandomCharacters) {
  FixedClock clock{1767225600000};
  SeededRandom random{1};
  const std::string id = uid("sale", clock, random);
  ASSERT_EQ(id.rfind("sale_", 0), 0u);
  const std::string rest = id.substr(5);
  EXPECT_EQ(rest.substr(0, rest.size() - 6), "mjuohs00");  // 1767225600000 in base 36
  EXPECT_EQ(rest.size(), 8u + 6u);
  EXPECT_NE(uid("sale", clock, random), id);  // same millisecond, still unique
}

TEST(Dates, LocalDatesInstantsAndTheShortIndianForm) {
  // Tests run with TZ=Asia/Kolkata: 20:00 UTC on 31 Dec is already 1 Jan there.
  FixedClock clock{1767211200000};  // 2025-12-31T20:00:00Z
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
  for (const auto& c : cases) EXPECT_EQ(fmtDate(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace brisko
