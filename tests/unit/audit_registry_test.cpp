// The audit trail's operations as the page calls them: every one answers in
// the shape it declares, the activity log needs its right, and an entry the
// page records is always in the session's own name and never one that undo
// would act on.
#include <gtest/gtest.h>

#include <algorithm>

#include "audit/audit.hpp"
#include "bridge/policy.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "inventory/products.hpp"
#include "open_business.hpp"
#include "registry_calls.hpp"

namespace brisko {
namespace {

// Calls the audit operations through `page` on an open business and checks both their answers and
// the log kept in the store. The session decides whose name an entry carries and what may be read:
// the first test runs with the fixture's session and records as the owner, while `as` switches to
// a staff member such as this one, who holds only the sales right. The first test is one long
// sequence whose counts depend on the steps before them; the others cover what the page may record
// and who may read the log.
const Json kMeena = {{"kind", "staff"}, {"staffId", "st_1"}, {"name", "Meena"}, {"perms", {"sales"}}};

struct AuditRegistry : PageOnOpenBusiness {
  AuditRegistry() : PageOnOpenBusiness(13) {}

  // The owner's name given here is the "Ramesh" that entries and undo marks are expected to carry.
  void SetUp() override {
    store.setState({{"business", Field::of(Json{{"name", "Sharma Traders"}, {"owner", "Ramesh"}})}});
  }
  void as(Json session) { store.setState({{"session", Field::of(std::move(session))}}); }
  // Read from the store and not through the page, so it also works for a session without the right
  // to see the log.
  size_t entries() const { return store.getState().list("auditLogs")->size(); }
  // Ids are made when an entry is recorded, so tests find an entry by its action. The first match
  // in list order wins, and an action that is not in the log gives empty text.
  std::string entryOf(const std::string& action) const {
    for (const auto& e : *store.getState().list("auditLogs"))
      if (e->at("action") == action) return e->at("id").get<std::string>();
    return "";
  }
};

TEST_F(AuditRegistry, EveryOperationAnswersInTheShapeItDeclares) {
  // Entries of each kind the log holds: an undoable one, one with a
  // difference, a failure, and one as a staff copy holds it, its owner-only
  // fields sealed beside it.
  const std::string tea = addProduct(store, {{"name", "Tea"}, {"price", 10}}).value();
  // Leaves a second inventory entry, with 10 and 12 as the old and new price; the paging check
  // below needs two.
  ASSERT_TRUE(updateProduct(store, tea, {{"price", 12}}).value());
  addAuditLog(store, {{"action", "cheque.bounced"}, {"module", "sales"}, {"outcome", "failure"},
                      {"failureReason", "Insufficient funds"}, {"summary", "Cheque 123 bounced"}});
  addAuditLog(store, {{"action", "security.permission_denied"}, {"module", "security"}, {"outcome", "denied"},
                      {"actorType", "staff"}, {"actorId", "st_1"}, {"actorName", "Meena"}, {"reason", "No right"}});
  // Builds a new list with the one entry replaced; the store keeps the old list until setState
  // below puts this one in.
  const auto sealed = replaceById(store.getState().list("auditLogs"), entryOf("security.permission_denied"),
                                  [](const Value& e) {
                                    Json copy = toJson(e);
                                    copy.erase("reason");
                                    copy["summary"] = "";
                                    copy["_o"] = "aXY=.Ym94";
                                    return copy;
                                  });
  ASSERT_TRUE(sealed);
  store.setState({{"auditLogs", Field::of(*sealed)}});

  const Json recorded = page.ok("addAuditLog", {{{"action", "report.export"}, {"module", "sales"},
                                                 {"summary", "Exported the day book"}, {"entityType", "report"},
                                                 {"diff", {{"range", {{"old", "today"}, {"new", "month"}}}}}}});
  EXPECT_EQ(recorded["actorName"], "Ramesh");
  // Four entries were laid down above (create, update, bounced cheque, denied permission) and the
  // page has just added the fifth.
  EXPECT_EQ(page.ok("auditView", {Json::object()})["total"], 5);
  page.ok("auditView");
  const Json firstPage = {{"module", "inventory"}, {"actorType", ""}, {"trace", nullptr}, {"limit", 1}};
  // Two inventory entries with a limit of 1 leave one over. This also shows that an empty
  // actorType and a null trace filter nothing out.
  EXPECT_EQ(page.ok("auditView", Json::array({firstPage}))["hasMore"], true);

  const std::string created = entryOf("inventory.product_create");
  EXPECT_EQ(page.ok("undoCheck", {created})["ok"], true);
  // An unknown id is an ordinary answer with a reason key, not a failed operation.
  EXPECT_EQ(page.ok("undoCheck", {"aud_missing"})["why"], "und_why_gone");
  // Null means the undo was done; otherwise the answer is the key of the reason, as in the second
  // try below.
  EXPECT_EQ(page.ok("undoActivity", {created}), nullptr);
  // Stays null if the entry is not listed, and the comparisons below then fail.
  Json undone;
  const Json listed = page.ok("auditView", {{{"module", "inventory"}}});
  for (const auto& row : listed["entries"])
    if (row["id"] == created) undone = row;
  EXPECT_EQ(undone["undoneBy"], "Ramesh");
  EXPECT_EQ(undone["view"]["undo"]["undoneAtText"], "15 Jun 2025, 12:00:00 pm");
  EXPECT_EQ(page.ok("undoActivity", {created}), "und_why_done");

  // Two more than the 5 counted earlier: the steps since then, the undo among them, added entries
  // and removed none.
  EXPECT_EQ(page.ok("auditCsv", {{{"range", "today"}}})["count"], 7);
  page.ok("auditCsv");
  // The clock stands at 06:30 UTC, shown above as 12:00 pm in Indian time, so 06:25 UTC is five
  // minutes ago.
  EXPECT_EQ(page.ok("formatAuditTimestamp", {"2025-06-15T06:25:00.000Z"})["relative"], "5m ago");
  // Both values are hidden but the change is still reported, so values are compared before they
  // are hidden. Done the other way round the two would be equal and give null, as in the next
  // check.
  EXPECT_EQ(page.ok("computeAuditDiff", {{{"pin", "1111"}}, {{"pin", "2222"}}}),
            Json::parse(R"({"pin":{"old":"[REDACTED]","new":"[REDACTED]"}})"));
  EXPECT_EQ(page.ok("computeAuditDiff", {{{"a", 1}}, {{"a", 1}}}), nullptr);
  EXPECT_EQ(page.ok("sanitizeAuditData", {{{"smtpPass", "x"}, {"name", "y"}}}),
            Json::parse(R"({"smtpPass":"[REDACTED]","name":"y"})"));
  const Json undoable = page.ok("undoableActions");
  EXPECT_NE(std::find(undoable.begin(), undoable.end(), "inventory.product_create"), undoable.end());
  EXPECT_EQ(page.ok("canUndoAs"), true);

  // Has to stay last: it lists the audit operations that nothing above has called, so a newly
  // added operation fails here until this test calls it.
  EXPECT_EQ(page.uncalled("audit"), std::vector<std::string>{});
}

TEST_F(AuditRegistry, ThePageRecordsEntriesOnlyInItsOwnNameAndNeverOnesUndoWouldReverse) {
  as(kMeena);
  // The entry claims another actor, another business and undo data. It is accepted, but the
  // session's own values replace the claims and the undo data is dropped.
  const Json e = page.ok("addAuditLog", {{{"action", "security.permission_denied"}, {"module", "security"},
                                          {"summary", "Opened reports"}, {"outcome", "denied"},
                                          {"actorType", "owner"}, {"actorId", "owner"}, {"actorName", "Ramesh"},
                                          {"businessId", "biz_other"}, {"undo", {{"paymentId", "pay_1"}}}}});
  EXPECT_EQ(e["actorType"], "staff");
  EXPECT_EQ(e["actorId"], "st_1");
  EXPECT_EQ(e["actorName"], "Meena");
  EXPECT_EQ(e["businessId"], "biz_test");
  EXPECT_FALSE(e.contains("undo"));

  // Each row has one fault, so the sentence shows which check caught it. The size rows lie well
  // over their limits, for example 30000 characters of changes against 20000.
  const struct {
    Json entry;
    const char* sentence;
  } refused[] = {
      {{{"action", " "}, {"module", "sales"}, {"summary", "x"}}, "An audit entry needs an action."},
      // Undoing it would delete the item.
      {{{"action", "inventory.product_create"}, {"module", "inventory"}, {"entityId", "p_1"}, {"summary", "x"}},
       "Brisko records this action itself."},
      {{{"action", "sale.payment"}, {"module", "sales"}, {"summary", "x"}}, "Brisko records this action itself."},
      {{{"action", "x.y"}, {"module", "sales"}, {"summary", "x"}, {"outcome", "great"}},
       "The outcome of an audit entry must be success, failure or denied."},
      {{{"action", "x.y"}, {"module", "sales"}, {"summary", "x"}, {"diff", {{"price", 5}}}},
       "The changes of an audit entry must give each field's old and new value."},
      {{{"action", "x.y"}, {"module", "sales"}, {"summary", "x"}, {"diff", "price went up"}},
       "The changes of an audit entry must give each field's old and new value."},
      // Each entry is one line of the log: ten megabytes of it would slow every read and save after.
      {{{"action", "x.y"}, {"module", "sales"}, {"summary", std::string(10'000'000, 'x')}},
       "The summary of an audit entry must be text of at most 500 characters."},
      {{{"action", "x.y"}, {"module", "sales"}, {"summary", "x"}, {"reason", 42}},
       "The reason of an audit entry must be text of at most 500 characters."},
      {{{"action", "x.y"}, {"module", "sales"}, {"summary", "x"},
        {"diff", {{"notes", {{"old", ""}, {"new", std::string(30'000, 'y')}}}}}},
       "The changes of an audit entry must be at most 20000 characters."},
  };
  const size_t before = entries();
  for (const auto& c : refused) EXPECT_EQ(page.refused("addAuditLog", Json::array({c.entry})), c.sentence) << c.entry;
  // A refusal must also leave nothing in the log, which the sentences alone would not show.
  EXPECT_EQ(entries(), before);

  // Comes after the count, with an entry that has none of the faults above, so the lock is the
  // only reason left to refuse it.
  store.setState({{"locked", Field::of(Json(true))}});
  EXPECT_EQ(page.refused("addAuditLog", Json::array({{{"action", "x.y"}, {"module", "sales"}, {"summary", "x"}}})),
            kRefusedLocked);
}

TEST_F(AuditRegistry, TheActivityLogNeedsTheAuditRight) {
  // Recorded straight into the store, and its id looked up there, before the session changes to
  // one that may not read the log.
  addAuditLog(store, {{"action", "security.unlock"}, {"module", "security"}});
  const std::string id = entryOf("security.unlock");
  as(kMeena);
  for (const char* op : {"auditView", "auditCsv"}) EXPECT_EQ(page.refused(op, Json::array()), kRefusedNoRight) << op;
  EXPECT_EQ(page.refused("undoCheck", {id}), kRefusedNoRight);
  // Asking whether one may undo is open to any session and answers false, so the page can ask
  // without handling a refusal.
  EXPECT_EQ(page.ok("canUndoAs"), false);
  // Formatting reads nothing from the log and needs no right; text that is not a time comes back
  // unchanged.
  EXPECT_EQ(page.ok("formatAuditTimestamp", {"not a time"})["formatted"], "not a time");

  Json auditor = kMeena;
  auditor["perms"].push_back("audit");
  as(auditor);
  // The audit right opens the log for reading but does not bring undo with it.
  EXPECT_EQ(page.ok("auditView")["canUndo"], false);
  // The same call that was refused above now answers, with a reason why this entry cannot be
  // undone.
  EXPECT_EQ(page.ok("undoCheck", {id})["why"], "und_why_kind");
}

}  // namespace
}  // namespace brisko
