// Undoing audit entries: who may, which entries, and what an undo changes.
#include <gtest/gtest.h>

#include "audit/audit.hpp"
#include "audit/undo.hpp"
#include "bridge/policy.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "inventory/products.hpp"
#include "open_business.hpp"
#include "registry_calls.hpp"

namespace brisko {
namespace {

// Makes real items and hand-written entries in a store with a fixed clock, then undoes them by
// entry id. undoActivity answers an empty text when it worked and a und_why_ key when it refused,
// while undoCheck gives the verdict without acting on it. The tests then look at the item, at the
// marks on the old entry and at the new entry the undo leaves. The rights test goes through the
// registered operations, because there the session decides who may act.
struct UndoFixture : ::testing::Test {
  FixedClock clock{1749969000000};
  SeededRandom random{9};
  ManualTimers timers;
  Store store{clock, random, timers};

  // The owner's name is what an undo with no session writes into undoneBy.
  void SetUp() override { store.setState({{"business", Field::of(Json{{"owner", "Ramesh"}})}}); }
  // The id of the newest entry with this action.
  std::string entryOf(const std::string& action) const {
    // The list runs newest first, so the first match is the newest. An empty text means there is
    // none, which lets a test check that an entry exists.
    for (const auto& e : *store.getState().list("auditLogs"))
      if (e->at("action") == action) return e->at("id").get<std::string>();
    return "";
  }
  // Looks the entry up again on each call, so a call after an undo sees the marks it left.
  RecordPtr entry(const std::string& id) const { return findById(store.getState().list("auditLogs"), id); }
  bool hasItem(const std::string& id) const { return findById(store.getState().list("products"), id) != nullptr; }
  void setSales(Json sales) {
    Records list;
    for (auto& s : sales) list.push_back(makeRecord(s));
    store.setState({{"sales", Field::of(makeList(std::move(list)))}});
  }
};

TEST_F(UndoFixture, UndoingItemCreatedRemovesAnUnusedItemAndMarksTheEntry) {
  const std::string tea = addProduct(store, {{"name", "Tea"}, {"price", 10}}).value();
  const std::string created = entryOf("inventory.product_create");
  EXPECT_TRUE(undoCheck(*entry(created), store.getState()).ok);

  EXPECT_EQ(undoActivity(store, created), "");
  EXPECT_FALSE(hasItem(tea));
  const RecordPtr undone = entry(created);
  EXPECT_EQ((*undone)["undoneBy"], "Ramesh");
  EXPECT_EQ((*undone)["undoneAt"], "2025-06-15T06:30:00.000Z");
  // The undo's own entry is on top. It takes over the module and entity of the entry it reversed
  // and puts "Undid: " before that entry's summary.
  const Value& newest = *(*store.getState().list("auditLogs"))[0];
  EXPECT_EQ(newest["action"], "activity.undo");
  EXPECT_EQ(newest["module"], "inventory");
  EXPECT_EQ(newest["entityId"], tea);
  EXPECT_EQ(newest["summary"], "Undid: Added item \"Tea\" with stock 0 pcs at ₹10");
  // The item is removed with a deletion entry of its own, written before the activity.undo entry.
  EXPECT_NE(entryOf("inventory.product_delete"), "");
  // The mark on the entry stops a second undo.
  EXPECT_EQ(undoActivity(store, created), "und_why_done");
}

TEST_F(UndoFixture, AnItemAlreadyOnABillCannotBeUndoneUntilTheBillIsGone) {
  const std::string tea = addProduct(store, {{"name", "Tea"}, {"price", 10}}).value();
  const std::string created = entryOf("inventory.product_create");
  // The four places an item can be in use: a sale with lines, a sale that names the item itself,
  // an invoice and a purchase bill.
  const struct {
    const char* list;
    Json record;
  } uses[] = {
      {"sales", {{"id", "sale_1"}, {"lines", {{{"productId", tea}, {"qty", 1}}}}}},
      {"sales", {{"id", "sale_2"}, {"productId", tea}, {"qty", 1}}},
      {"invoices", {{"id", "inv_1"}, {"items", {{{"productId", tea}, {"qty", 1}}}}}},
      {"purchaseBills", {{"id", "pur_1"}, {"items", {{{"productId", tea}, {"qty", 1}}}}}},
  };
  for (const auto& use : uses) {
    store.setState({{use.list, Field::of(makeList({makeRecord(use.record)}))}});
    EXPECT_EQ(undoCheck(*entry(created), store.getState()).why, "und_why_item_used") << use.record;
    // The undo makes the check itself and does not rely on the caller having asked undoCheck
    // first.
    EXPECT_EQ(undoActivity(store, created), "und_why_item_used") << use.record;
    EXPECT_TRUE(hasItem(tea));
    // Emptied after each round, so the next refusal can come only from its own record.
    store.setState({{use.list, Field::of(emptyList())}});
  }
  // The refusals left the entry unmarked, so the same undo goes through once no bill names the
  // item.
  EXPECT_EQ(undoActivity(store, created), "");
  EXPECT_FALSE(hasItem(tea));
}

TEST_F(UndoFixture, OnlyTheOwnerOrStaffWithTheUndoRightMayUndo) {
  // The audit right lets staff see the log, but it does not include undoing.
  const Json staff = {{"kind", "staff"}, {"staffId", "st_1"}, {"name", "Meena"}, {"perms", {"sales", "audit"}}};
  // A null session counts as the owner.
  EXPECT_TRUE(canUndoAs(Value::null()));
  EXPECT_TRUE(canUndoAs(*makeRecord(Json{{"kind", "owner"}})));
  EXPECT_FALSE(canUndoAs(*makeRecord(staff)));

  openTestBusiness(store);
  RegistryCalls page(store);
  // Added before the staff session is set, so the item is the owner's work.
  const std::string tea = addProduct(store, {{"name", "Tea"}, {"price", 10}}).value();
  const std::string created = entryOf("inventory.product_create");
  store.setState({{"session", Field::of(staff)}});
  EXPECT_EQ(page.ok("canUndoAs"), false);
  EXPECT_EQ(page.refused("undoActivity", {created}), kRefusedNoRight);
  EXPECT_TRUE(hasItem(tea));
  EXPECT_EQ(page.ok("undoCheck", {created})["ok"], true);  // the entry itself could be undone

  Json allowed = staff;
  allowed["perms"].push_back("undo");
  store.setState({{"session", Field::of(allowed)}});
  EXPECT_EQ(page.ok("canUndoAs"), true);
  // The operation answers null for success where undoActivity itself gives an empty text. A
  // refusal for lack of rights is an error, but a reason such as und_why_done is an ordinary
  // answer.
  EXPECT_EQ(page.ok("undoActivity", {created}), nullptr);
  EXPECT_FALSE(hasItem(tea));
  EXPECT_EQ((*entry(created))["undoneBy"], "Meena");
  EXPECT_EQ(page.ok("undoActivity", {created}), "und_why_done");
}

TEST_F(UndoFixture, EntriesThatCannotBeUndoneSayWhy) {
  const std::string tea = addProduct(store, {{"name", "Tea"}, {"price", 10}, {"stock", 5}}).value();
  ASSERT_TRUE(adjustStock(store, tea, 1, "purchase", "", "", "").value());
  EXPECT_EQ(undoActivity(store, entryOf("inventory.stock_adjust")), "und_why_kind");
  // Undoable in principle, but its record's reversal belongs to a part not built into this program yet.
  addAuditLog(store, {{"action", "purchase.create"}, {"module", "purchases"}, {"entityId", "pur_1"}});
  EXPECT_EQ(undoActivity(store, entryOf("purchase.create")), "und_why_kind");
  EXPECT_TRUE(isUndoable("purchase.create"));
  EXPECT_FALSE(undoBuilt("purchase.create"));
  // Built, but the invoice it made is no longer there.
  addAuditLog(store, {{"action", "invoice.create"}, {"module", "sales"}, {"entityId", "inv_1"}});
  EXPECT_EQ(undoActivity(store, entryOf("invoice.create")), "und_why_gone");
  // This failed creation is now the newest with its action, so entryOf picks it. It is refused for
  // its outcome even though the item exists.
  addAuditLog(store, {{"action", "inventory.product_create"}, {"outcome", "failure"}, {"entityId", tea}});
  EXPECT_EQ(undoActivity(store, entryOf("inventory.product_create")), "und_why_kind");
  EXPECT_EQ(undoActivity(store, "aud_missing"), "und_why_gone");

  // entryOf would find the failed entry above, so the real creation is taken from the back of the
  // list, where the oldest entry stands.
  const std::string created = (*store.getState().list("auditLogs")).back()->at("id").get<std::string>();  // the real creation
  ASSERT_TRUE(deleteProduct(store, tea));
  // The item was deleted by other means, so the entry is still unmarked but has nothing left to
  // undo.
  EXPECT_EQ(undoActivity(store, created), "und_why_gone");
}

}  // namespace
}  // namespace brisko
