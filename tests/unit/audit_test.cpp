// The audit trail: entries, actors, the 1000-entry cap, sanitising,
// differences, times, the screen's filters and figures, the CSV, and the
// entries unlocking and locking leave.
#include <gtest/gtest.h>

#include <filesystem>

#include "audit/audit.hpp"
#include "audit/view.hpp"
#include "bridge/registry.hpp"
#include "core/dates.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "core/vault/vault.hpp"
#include "platform/storage/device_storage.hpp"

namespace brisko {
namespace {

// Runs the audit code against a store whose clock, random source and timers are under the test's
// control, so times and day ranges come out the same on each run. Entries go in through
// addAuditLog, land newest first in the state's auditLogs list, and are read back raw, as the
// screen gets them from auditView, or as text from auditCsv. Tests that need other days write
// through entryAt, which moves the clock. The diff and time tests call their functions directly,
// and the last test puts a real vault over a database file in a temporary folder.
struct AuditFixture : ::testing::Test {
  FixedClock clock{1749969000000};  // Sunday 2025-06-15 12:00 in India
  SeededRandom random{5};
  ManualTimers timers;
  Store store{clock, random, timers};

  // Asks the store for its state on each call, so a test sees the list as it stands after the
  // latest write.
  const Records& logs() const { return *store.getState().list("auditLogs"); }
  // Writes one entry as if at `ms`, then puts the clock back. The views are given clock.nowMs(),
  // so without the reset "today" and "yesterday" would be counted from the entry's time instead of
  // the fixture's noon.
  Json entryAt(int64_t ms, Json fields) {
    const int64_t keep = clock.nowMs();
    clock.set(ms);
    Json e = addAuditLog(store, fields);
    clock.set(keep);
    return e;
  }
};

TEST_F(AuditFixture, TheThousandAndFirstEntryPushesTheOldestOut) {
  std::string first;
  // One entry more than the cap. The summaries run from 0 to 1000, so afterwards the front of the
  // list holds 1000, the back holds 1, and entry 0 is the one that went.
  for (int i = 0; i < 1001; ++i) {
    const Json e = addAuditLog(store, {{"action", "inventory.stock_adjust"}, {"summary", std::to_string(i)}});
    if (i == 0) first = e["id"];
  }
  // An assert, because the lines below index into the list.
  ASSERT_EQ(logs().size(), kAuditLogLimit);
  EXPECT_EQ(logs()[0]->at("summary"), "1000");
  EXPECT_EQ(logs().back()->at("summary"), "1");
  EXPECT_FALSE(findById(store.getState().list("auditLogs"), first));
}

// The log says what the cap took: how many in all, and up to when. A
// business whose log was never trimmed says nothing and keeps its snapshot.
TEST_F(AuditFixture, WhatTheCapDropsIsCountedWithTheTimeOfTheNewestDropped) {
  const int64_t day = 86'400'000;
  // Starting 2000 days back leaves room for 1003 daily entries that all lie in the past.
  const int64_t start = clock.nowMs() - 2000 * day;
  for (int i = 0; i < 1000; ++i) entryAt(start + i * day, {{"action", "inventory.stock_adjust"}, {"summary", "old"}});
  // Exactly 1000 entries fit, so nothing has been dropped yet and the field must still be null,
  // not a count of zero.
  EXPECT_TRUE(store.getState().value(kAuditTrimmedField).is_null());
  EXPECT_EQ(businessSnapshot(store.getState()).find("auditLogsTrimmed"), std::string::npos);
  EXPECT_TRUE(auditView(store.getState(), Json::object(), clock.nowMs())["removed"].is_null());

  // Days 1000 to 1002 push out days 0, 1 and 2. That gives a count of 3 and an `until` of start +
  // 2 days.
  for (int i = 1000; i < 1003; ++i) entryAt(start + i * day, {{"action", "inventory.stock_adjust"}, {"summary", "new"}});
  const Value& trimmed = store.getState().value(kAuditTrimmedField);
  EXPECT_EQ(trimmed["count"], 3);
  EXPECT_EQ(trimmed["until"], isoInstant(start + 2 * day));  // the third entry, the newest of those dropped
  const Json removed = auditView(store.getState(), Json::object(), clock.nowMs())["removed"];
  EXPECT_EQ(removed["count"], 3);
  EXPECT_EQ(removed["untilText"], formatAuditTimestamp(isoInstant(start + 2 * day), clock.nowMs())["formatted"]);

  const std::string csv = auditCsv(store.getState(), Json::object(), clock.nowMs())["text"];
  // The text opens with a three-byte mark, so the first line begins at offset 3 and its length is
  // the line feed's position less 3.
  const std::string firstLine = csv.substr(3, csv.find('\n') - 3);
  // On a trimmed log the sentence stands as one quoted cell above the column headings. Code that
  // takes the first line for the headings is right only when nothing was removed.
  EXPECT_EQ(firstLine, "\"" + removedSentence(removed) + "\"");
  EXPECT_NE(firstLine.find("3 older entries were removed on this device"), std::string::npos);
  // The count is part of the snapshot, so it is kept with the business and not worked out again
  // from the list.
  EXPECT_NE(businessSnapshot(store.getState()).find("\"auditLogsTrimmed\":{\"count\":3"), std::string::npos);
}

TEST_F(AuditFixture, TheSessionNamesTheActorUnlessTheCallerDoes) {
  // The rows show the order of preference. With no session an owner is assumed. The signed-in
  // user's name beats the business's `owner`, which beats the business's `name`, and "Owner" is
  // the last resort. A staff session gives its own id and name. An actorType from the caller
  // overrides the session, and "system" alone fills in both id and name.
  const struct {
    Json session, user, business, fields;
    const char *type, *id, *name;
  } cases[] = {
      {nullptr, nullptr, {{"owner", "Ramesh"}, {"name", "Sharma Traders"}}, Json::object(), "owner", "owner", "Ramesh"},
      {{{"kind", "owner"}}, nullptr, {{"name", "Sharma Traders"}}, Json::object(), "owner", "owner", "Sharma Traders"},
      {nullptr, nullptr, Json::object(), Json::object(), "owner", "owner", "Owner"},
      {nullptr, {{"uid", "u_1"}, {"name", "Ramesh S"}}, {{"owner", "Ramesh"}}, Json::object(), "owner", "u_1", "Ramesh S"},
      {{{"kind", "staff"}, {"staffId", "st_2"}, {"name", "Meena"}}, nullptr, Json::object(), Json::object(), "staff",
       "st_2", "Meena"},
      {nullptr, nullptr, Json::object(), {{"actorType", "system"}}, "system", "system", "System"},
      {nullptr, nullptr, Json::object(), {{"actorType", "integration"}, {"actorId", "tally"}, {"actorName", "Tally"}},
       "integration", "tally", "Tally"},
  };
  for (const auto& c : cases) {
    // All three fields are set in every round, null ones included, so nothing from the row before
    // can supply a name.
    store.setState({{"session", Field::of(c.session)}, {"user", Field::of(c.user)}, {"business", Field::of(c.business)}});
    Json fields = c.fields;
    fields["action"] = "security.lock";
    const Json e = addAuditLog(store, fields);
    EXPECT_EQ(e["actorType"], c.type) << c.session << c.fields;
    EXPECT_EQ(e["actorId"], c.id) << c.session << c.fields;
    EXPECT_EQ(e["actorName"], c.name) << c.session << c.fields;
  }
  // The last row left no session, no user and an empty business, so what follows are the defaults
  // an entry gets when the caller gives only an action.
  const Json e = addAuditLog(store, {{"action", "x.y"}});
  EXPECT_EQ(e["businessId"], "default");
  EXPECT_EQ(e["outcome"], "success");
  EXPECT_EQ(e["source"], "desktop");
  EXPECT_EQ(e["timestamp"], "2025-06-15T06:30:00.000Z");
  // rfind with position 0 can match only at the very start, so a result of 0 means the id begins
  // with the prefix.
  EXPECT_EQ(e["id"].get<std::string>().rfind("aud_", 0), 0u);
  EXPECT_EQ(e["correlationId"].get<std::string>().rfind("op_", 0), 0u);
  // A correlation id from the caller is kept, which lets several entries share one trace. A new
  // one is made only when none is given.
  EXPECT_EQ(addAuditLog(store, {{"action", "x.y"}, {"correlationId", "op_given"}})["correlationId"], "op_given");
}

TEST(AuditDiff, SecretsAreRedactedAndOnlyRealChangesCount) {
  // The two records differ in each way that matters: a changed secret, a changed plain member, a
  // secret inside a nested record, a member that disappears, one that is null and then missing,
  // and one that is new.
  const Json before = {{"id", "st_1"}, {"name", "Meena"}, {"pin", "1234"}, {"phone", "98"}, {"updatedAt", "a"},
                       {"bank", {{"ifsc", "X"}, {"apiKey", "k1"}}}, {"gone", 1}, {"nothing", nullptr}};
  const Json after = {{"id", "st_2"}, {"name", "Meena"}, {"pin", "5678"}, {"phone", "99"}, {"updatedAt", "b"},
                      {"bank", {{"ifsc", "Y"}, {"apiKey", "k2"}}}, {"added", {{"smtpPass", "s"}}}};
  const Json diff = computeAuditDiff(before, after);
  // id and updatedAt differ but are left out, as is the unchanged name. A changed PIN is still
  // reported, with both sides redacted, so the log shows that it changed but not to what.
  // `nothing` goes from null to missing, which counts as a change although both sides read null.
  EXPECT_EQ(diff, Json::parse(R"({
    "pin":{"old":"[REDACTED]","new":"[REDACTED]"},
    "phone":{"old":"98","new":"99"},
    "bank":{"old":{"ifsc":"X","apiKey":"[REDACTED]"},"new":{"ifsc":"Y","apiKey":"[REDACTED]"}},
    "gone":{"old":1,"new":null},
    "nothing":{"old":null,"new":null},
    "added":{"old":null,"new":{"smtpPass":"[REDACTED]"}}})"));
  // Two equal records give null, not an empty object, so callers can test for "no change"
  // directly.
  EXPECT_TRUE(computeAuditDiff(before, before).is_null());
  EXPECT_TRUE(isSensitiveKey("recoveryEmail"));
  // The match works inside a longer name and on capitals: OwnerPIN counts just as pin does.
  EXPECT_TRUE(isSensitiveKey("OwnerPIN"));
  EXPECT_FALSE(isSensitiveKey("phone"));
  // A diff a caller hands over is sanitised the same way.
  FixedClock clock{0};
  SeededRandom random{1};
  // buildAuditEntry makes the entry from a state, a clock and a random source alone. No store is
  // involved and nothing is written.
  const Json e = buildAuditEntry(State(), clock, random,
                                 {{"action", "staff.update"}, {"diff", {{"password", {{"old", "a"}, {"new", "b"}}}}}});
  EXPECT_EQ(e["diff"]["password"]["new"], "[REDACTED]");
}

TEST(AuditTime, TimesReadInIndianStyleAndRelativeAge) {
  const int64_t now = 1749969000000;  // 2025-06-15 12:00 IST
  // The timestamp is five seconds past the fixed time, so now + 5000 makes its age exactly zero.
  const Json t = formatAuditTimestamp("2025-06-15T06:30:05.000Z", now + 5000);
  EXPECT_EQ(t["formatted"], "15 Jun 2025, 12:00:05 pm");
  EXPECT_EQ(t["relative"], "just now");
  // Each pair of ages sits on the two sides of a unit change. Ages are cut down, not rounded:
  // 3,599,999 ms is a hair under 60 minutes and still reads 59m. Days are the largest unit here,
  // so ten days stay "10d ago".
  const struct {
    int64_t age;
    const char* text;
  } ages[] = {{59'999, "just now"}, {60'000, "1m ago"}, {3'599'999, "59m ago"}, {3'600'000, "1h ago"},
              {86'399'999, "23h ago"}, {86'400'000, "1d ago"}, {10 * 86'400'000LL, "10d ago"}};
  for (const auto& a : ages)
    EXPECT_EQ(formatAuditTimestamp("2025-06-15T06:30:00.000Z", now + a.age)["relative"], a.text) << a.age;
  // September is shortened to four letters, unlike the three of "Jun" above.
  EXPECT_EQ(formatAuditTimestamp("2025-09-01T00:00:00.000Z", now)["date"], "01 Sept 2025");
  // A text that cannot be read as a time is shown as it stands, so an odd old entry still appears
  // in the log.
  EXPECT_EQ(formatAuditTimestamp("yesterday-ish", now)["formatted"], "yesterday-ish");
}

TEST_F(AuditFixture, YesterdayRunsFromItsMidnightUpToButNotIncludingTodays) {
  // Local midnights in India: 2025-06-14 00:00 = 06-13T18:30Z, 2025-06-15 00:00 = 06-14T18:30Z.
  entryAt(1749839400000, {{"action", "a.yesterday_start"}});
  // The same instant ends yesterday and begins today, so it may be found in just one of the two
  // ranges.
  entryAt(1749925800000, {{"action", "a.today_start"}});
  // One second before yesterday's midnight, so it belongs to neither range. It is written last
  // though it is the oldest, and the "all" result still puts it at the end: the filter sorts by
  // time, not by order of writing.
  entryAt(1749839399000, {{"action", "a.before"}});
  auto actions = [&](const Json& filter) {
    std::vector<std::string> out;
    // The filter hands back pointers to entries, so the action texts are copied out for comparing.
    for (const Value* e : filterAuditEntries(logs(), auditFilterFrom(filter), clock.nowMs()))
      out.push_back((*e)["action"].get<std::string>());
    return out;
  };
  EXPECT_EQ(actions({{"range", "yesterday"}}), std::vector<std::string>{"a.yesterday_start"});
  EXPECT_EQ(actions({{"range", "today"}}), std::vector<std::string>{"a.today_start"});
  EXPECT_EQ(actions({{"range", "all"}}), (std::vector<std::string>{"a.today_start", "a.yesterday_start", "a.before"}));
}

TEST_F(AuditFixture, TheScreenFiltersCombineAndTheFiguresCountEverythingLoaded) {
  // Entries below that name no actor are therefore put down to Ramesh.
  store.setState({{"business", Field::of(Json{{"owner", "Ramesh"}})}});
  addAuditLog(store, {{"action", "inventory.product_create"}, {"module", "inventory"}, {"summary", "Added item \"Tea\""},
                      {"entityId", "p_1"}, {"correlationId", "op_a"}});
  addAuditLog(store, {{"action", "security.permission_denied"}, {"module", "security"}, {"outcome", "denied"},
                      {"actorType", "staff"}, {"actorId", "st_1"}, {"actorName", "Meena"}, {"summary", "Denied"}});
  // Written without a summary, so the view has to make up a sentence from the action and the
  // actor. It shares op_a with the first entry, which gives the trace filter two hits.
  addAuditLog(store, {{"action", "security.unlock"}, {"module", "security"}, {"correlationId", "op_a"}});
  addAuditLog(store, {{"action", "cheque.bounced"}, {"module", "sales"}, {"outcome", "failure"},
                      {"diff", {{"status", {{"old", "pending"}, {"new", "bounced"}}}, {"note", {{"old", ""}, {"new", {{"a", 1}}}}}}}});

  const Json all = auditView(store.getState(), Json::object(), clock.nowMs());
  EXPECT_EQ(all["total"], 4);
  // Ramesh and Meena make two actors. Security counts the refusal and the unlock, and flagged
  // counts the denied entry and the failed one.
  EXPECT_EQ(all["figures"], Json::parse(R"({"totalEvents":4,"activeActors":2,"security":2,"flagged":2})"));
  EXPECT_EQ(all["entries"][1]["view"]["summary"], "Ramesh logged in");
  // For the screen an empty old value becomes a dash and a record becomes its JSON text, so each
  // cell of a diff row is a plain text.
  EXPECT_EQ(all["entries"][0]["view"]["diffRows"],
            Json::parse(R"([{"field":"status","old":"pending","new":"bounced"},{"field":"note","old":"—","new":"{\"a\":1}"}])"));
  EXPECT_EQ(all["entries"][0]["view"]["badges"]["failed"], true);
  EXPECT_EQ(all["entries"][0]["view"]["entityTarget"], "N/A");

  // filterCount rises with the actor type, outcome and range, but not with the module, search or
  // trace: module with actorType gives 1, outcome with range gives 2. Search ignores case and
  // looks in the summary, entity id and actor name. An unknown module is ignored and leaves all 4
  // entries.
  const struct {
    Json filter;
    size_t total;
    int filterCount;
  } cases[] = {
      {{{"module", "security"}}, 2, 0},
      {{{"module", "security"}, {"actorType", "staff"}}, 1, 1},
      {{{"outcome", "failure"}, {"range", "today"}}, 1, 2},
      {{{"search", "TEA"}}, 1, 0},
      {{{"search", "p_1"}}, 1, 0},
      {{{"search", "meena"}}, 1, 0},
      {{{"trace", "op_a"}}, 2, 0},
      {{{"module", "nonsense"}}, 4, 0},
  };
  for (const auto& c : cases) {
    const Json v = auditView(store.getState(), c.filter, clock.nowMs());
    EXPECT_EQ(v["total"], c.total) << c.filter;
    EXPECT_EQ(v["filterCount"], c.filterCount) << c.filter;
  }
  // Four entries with a limit of 3 give a page of three, and hasMore says that another is waiting.
  const Json page = auditView(store.getState(), {{"limit", 3}}, clock.nowMs());
  EXPECT_EQ(page["entries"].size(), 3u);
  EXPECT_EQ(page["hasMore"], true);
}

// Entries the program writes hold their texts as texts, but a log read from
// older data may hold a number where a text belongs: the filters and the
// figures read it as its text, and a missing or null one as empty.
TEST_F(AuditFixture, MembersHeldAsNumbersFilterAndCountAsTheirText) {
  Records entries;
  for (const Json& e : {Json{{"id", "aud_1"}, {"action", "sale.create"}, {"module", "sales"}, {"actorId", 7},
                             {"actorName", "Meena"}, {"entityId", 4021}, {"correlationId", 99},
                             {"outcome", "success"}, {"timestamp", "2025-06-15T06:00:00.000Z"}},
                        Json{{"id", "aud_2"}, {"action", "sale.create"}, {"module", "sales"}, {"actorId", nullptr},
                             {"actorName", 7}, {"entityId", "s_2"}, {"outcome", "success"},
                             {"timestamp", "2025-06-15T05:00:00.000Z"}}})
    entries.push_back(makeRecord(e));
  // The list goes into the state directly, because addAuditLog would make entries of the present
  // form and not ones with numbers in them.
  store.setState({{"auditLogs", Field::of(makeList(std::move(entries)))}});

  // A search matches part of a text, so 402 finds entity 4021. The timestamps are 11:30 and 10:30
  // in the morning in India, so both entries fall within today.
  const struct {
    Json filter;
    size_t total;
  } cases[] = {
      {{{"trace", "99"}}, 1},
      {{{"search", "402"}}, 1},
      {{{"search", "7"}}, 1},  // aud_2's name; aud_1's actor id is not searched
      {{{"module", "sales"}, {"range", "today"}}, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(auditView(store.getState(), c.filter, clock.nowMs())["total"], c.total) << c.filter;
  // One actor by id 7, one by name 7: told apart, so two.
  EXPECT_EQ(auditView(store.getState(), Json::object(), clock.nowMs())["figures"]["activeActors"], 2);
  // The trace filter leaves only aud_1. Its numbers come out as quoted texts, and the entity type
  // it lacks becomes an empty quoted cell, which keeps the columns in line.
  const std::string csv = auditCsv(store.getState(), {{"trace", "99"}}, clock.nowMs())["text"];
  EXPECT_NE(csv.find("\"Meena\",\"7\",\"sales\",\"sale.create\",\"\",\"4021\""), std::string::npos) << csv;
}

TEST_F(AuditFixture, TheCsvQuotesEveryCellAndDoublesQuotesInside) {
  // The double space and the spaces around the slash each become a single hyphen in the file name,
  // and the letters are made small.
  store.setState({{"business", Field::of(Json{{"name", "Sharma  Traders / Pune"}})}});
  addAuditLog(store, {{"action", "inventory.product_create"}, {"module", "inventory"}, {"summary", "Added item \"Tea\""},
                      {"diff", {{"price", {{"old", 10}, {"new", 12}}}, {"name", {{"old", "A"}, {"new", "B"}}}}}});
  const Json csv = auditCsv(store.getState(), Json::object(), clock.nowMs());
  EXPECT_EQ(csv["fileName"], "brisko-activity-log-sharma-traders-pune-2025-06-15.csv");
  // A spreadsheet program reads the text as UTF-8 only with the byte-order mark.
  const std::string withMark = csv["text"];
  ASSERT_EQ(withMark.substr(0, 3), "\xEF\xBB\xBF");
  const std::string text = withMark.substr(3);
  // Nothing was trimmed from this log, so the first line is the row of headings.
  const std::string header = text.substr(0, text.find('\n'));
  EXPECT_EQ(header,
            "\"Timestamp (UTC)\",\"Local Date & Time\",\"Event ID\",\"Actor Type\",\"Actor Name\",\"Actor ID\","
            "\"Module\",\"Action\",\"Entity Type\",\"Entity ID\",\"Outcome\",\"Summary\",\"Reason\",\"Source\","
            "\"Correlation ID\",\"Diff Summary\"");
  const std::string row = text.substr(text.find('\n') + 1);
  EXPECT_NE(row.find(",\"Added item \"\"Tea\"\"\","), std::string::npos) << row;
  // The changes keep the order in which the diff was given. Sorted by name, "name" would come
  // before "price".
  EXPECT_NE(row.find("\"price: 10 -> 12; name: A -> B\""), std::string::npos) << row;
  EXPECT_EQ(row.rfind("\"2025-06-15T06:30:00.000Z\",\"15 Jun 2025, 12:00:00 pm\",", 0), 0u) << row;
  EXPECT_EQ(text.find('\n', text.find('\n') + 1), std::string::npos);  // one row, no trailing line feed
}

// Unlocking and locking through the operations leave their entries, and the
// lock's entry is saved before the keys are forgotten.
TEST(AuditVault, UnlockAndLockAreRecorded) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("brisko-audit-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    // The inner block closes the vault, storage and store before the folder is removed. They are
    // destroyed in reverse order, so the vault goes before the store and storage it was built on.
    FixedClock clock{1749969000000};
    SeededRandom random{3};
    ManualTimers timers;
    Store store{clock, random, timers};
    auto storage = DeviceStorage::open((dir / "brisko.db").string());
    ASSERT_TRUE(storage.ok());
    Vault vault(store, *storage.value());
    store.attachVault(&vault);
    vault.checkVault();
    OpContext ctx{store, &vault};
    ASSERT_TRUE(operations().call(ctx, "setupPin", Json::array({"135790", {{"name", "Sharma Traders"}}})).ok());
    // Read while the business is still open, to compare with the unlock entry later.
    const std::string bizId = store.getState().value("activeBizId").get<std::string>();
    ASSERT_TRUE(operations().call(ctx, "lock", Json::array()).ok());
    // unlock answers through its turn at the unlock guard.
    const auto unlock = [&](const char* pin) {
      // Stays empty until the callback runs, so an operation that never answers ends as the error
      // "no answer" instead of hanging the test.
      std::optional<Result<Json>> answer;
      operations().callAsync(ctx, "unlock", Json::array({pin}), [&](Result<Json> r) { answer = std::move(r); });
      // The manual timers move only when told to. Advancing by 0 runs what is already due, which
      // gives the unlock its turn.
      timers.advance(0);
      return answer.value_or(Result<Json>(Error{"no answer"}));
    };
    auto opened = unlock("135790");
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.value(), true);
    const Records& logs = *store.getState().list("auditLogs");
    // Setting up the PIN left no entry here, so the two are the unlock and the lock, newest first.
    // The lock's entry can be read after reopening only because it was saved before the business
    // closed.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0]->at("action"), "security.unlock");
    EXPECT_EQ(logs[0]->at("summary"), "Sharma Traders logged in");
    EXPECT_EQ(logs[0]->at("entityId"), bizId);
    EXPECT_EQ(logs[0]->at("actorId"), "owner");
    EXPECT_EQ(logs[1]->at("action"), "security.lock");
    EXPECT_EQ(logs[1]->at("summary"), "Business vault locked");
    // A wrong PIN is an ordinary answer of false, not an error, which is why value() can be read
    // directly.
    EXPECT_EQ(unlock("000000").value(), false);
    EXPECT_EQ(store.getState().list("auditLogs")->size(), 2u);  // a wrong PIN records nothing
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brisko
