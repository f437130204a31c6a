// The inventory's store operations: items, adjustments, godowns, transfers,
// counts, bulk actions and the audit entries they leave.
#include <gtest/gtest.h>

#include "core/records.hpp"
#include "core/store.hpp"
#include "inventory/products.hpp"
#include "inventory/sale_stock.hpp"

namespace brisko {
namespace {

// Runs the store's inventory operations against a Store built on a fixed clock, a seeded random
// source and manual timers, so the dates and texts they write can be compared exactly. A test
// creates items and godowns through the helpers, calls an operation, then reads the state back
// through item and the newest audit entry through lastAudit. Refusals come in two forms: an error
// holding a sentence for the user, or a plain false when there is nothing to do, as for an unknown
// item.
struct InventoryOps : ::testing::Test {
  FixedClock clock{1749969000000};  // 2025-06-15 12:00 in India
  SeededRandom random{7};
  ManualTimers timers;
  // Must stay below the clock, random and timers: members are built in declaration order, and the
  // store is constructed from those three.
  Store store{clock, random, timers};

  // The audit checks lean on these values: with no session set, the owner's name becomes the
  // entry's actorName, and activeBizId becomes its businessId.
  void SetUp() override {
    store.setState({{"business", Field::of(Json{{"name", "Sharma Traders"}, {"owner", "Ramesh Sharma"}})},
                    {"activeBizId", Field::of(Json("biz_1"))}});
  }
  const State& state() const { return store.getState(); }
  // Gives a Json copy of the item as it stands now, or null when the id is not in the list. A copy
  // kept across an operation goes stale, so call it again after each change.
  Json item(const std::string& id) const {
    const RecordPtr r = findById(state().list("products"), id);
    return r ? toJson(*r) : Json(nullptr);
  }
  // The log is kept newest first, so index 0 is the latest entry. Needs at least one entry,
  // because the list is indexed without a check.
  Json lastAudit() const { return toJson(*(*state().list("auditLogs"))[0]); }
  size_t audits() const { return state().list("auditLogs")->size(); }
  // A failed add marks the test as failed but lets it run on with an empty id.
  std::string add(Json fields) {
    auto id = addProduct(store, fields);
    EXPECT_TRUE(id.ok()) << (id.ok() ? "" : id.error());
    return id.ok() ? id.value() : "";
  }
  // The empty last argument asks for a new godown; passing an existing id there renames that one
  // instead.
  std::string godown(const std::string& name) {
    auto id = saveGodown(store, name, "");
    EXPECT_TRUE(id.ok());
    return id.ok() ? id.value() : "";
  }
};

TEST_F(InventoryOps, AddingAnItemStartsItsHistoryOnlyWithOpeningStockAndIsAudited) {
  // The spaces around the name are trimmed, and a stock of 0 writes no opening movement.
  const std::string none = add({{"name", "  Basmati rice  "}, {"price", 120}, {"stock", 0}});
  EXPECT_EQ(item(none)["name"], "Basmati rice");
  EXPECT_EQ(item(none)["stockLog"], Json::array());
  EXPECT_EQ(item(none)["createdDate"], "2025-06-15T06:30:00.000Z");
  EXPECT_EQ(item(none)["status"], "active");

  const std::string sugar = add({{"name", "Sugar"}, {"unit", "kg"}, {"loose", true}, {"price", 45}, {"stock", 12.5}});
  const Json log = item(sugar)["stockLog"];
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["reason"], "opening");
  EXPECT_EQ(log[0]["after"], 12.5);
  // Movements carry the Indian date and time, while createdDate is in UTC: 06:30Z plus 5:30 is
  // 12:00.
  EXPECT_EQ(log[0]["date"], "2025-06-15");
  EXPECT_EQ(log[0]["time"], "12:00");

  // Binding the returned temporary to a const reference keeps it alive to the end of the test, as
  // a snapshot that later operations do not change.
  const Json& entry = lastAudit();
  EXPECT_EQ(entry["action"], "inventory.product_create");
  EXPECT_EQ(entry["module"], "inventory");
  EXPECT_EQ(entry["entityId"], sugar);
  EXPECT_EQ(entry["actorType"], "owner");
  EXPECT_EQ(entry["actorId"], "owner");
  EXPECT_EQ(entry["actorName"], "Ramesh Sharma");
  EXPECT_EQ(entry["businessId"], "biz_1");
  EXPECT_EQ(entry["summary"], "Added item \"Sugar\" with stock 12.5 KG at ₹45");
  EXPECT_FALSE(entry.contains("diff"));
  EXPECT_TRUE(store.savePending());

  EXPECT_EQ(addProduct(store, {{"name", "   "}}).error(), "Give the item a name.");
  // One entry for each of the two successful adds; the refused blank name left none.
  EXPECT_EQ(audits(), 2u);
}

TEST_F(InventoryOps, AdjustingStockRecordsTheStaffMemberWhoDidItAndTheStockChange) {
  const std::string tea = add({{"name", "Tea"}, {"price", 10}, {"stock", 10}});
  // Set after the item was added, so the session is in place just for the adjustments below.
  store.setState({{"session", Field::of(Json{{"kind", "staff"}, {"staffId", "st_9"}, {"name", "Meena"}, {"perms", {"sales"}}})}});
  // After the change in quantity come the reason, the note, the batch and the godown.
  ASSERT_TRUE(adjustStock(store, tea, -3, "wastage", "Packets torn", "", "").value());
  EXPECT_EQ(item(tea)["stock"], 7);
  const Json& entry = lastAudit();
  EXPECT_EQ(entry["action"], "inventory.stock_adjust");
  EXPECT_EQ(entry["actorType"], "staff");
  EXPECT_EQ(entry["actorId"], "st_9");
  EXPECT_EQ(entry["actorName"], "Meena");
  EXPECT_EQ(entry["diff"], Json::parse(R"({"stock":{"old":10,"new":7}})"));
  // The entry's reason is the note that was typed; the kind of movement, wastage, goes into the
  // summary.
  EXPECT_EQ(entry["reason"], "Packets torn");
  EXPECT_EQ(entry["summary"], "Adjusted stock of \"Tea\" by -3 pcs (wastage)");

  const size_t before = audits();
  // A change of 0 and an unknown item are quiet no-ops returning false, while an unknown reason or
  // godown is an error. None of the four may touch the stock or the audit log.
  EXPECT_FALSE(adjustStock(store, tea, 0, "", "", "", "").value());
  EXPECT_FALSE(adjustStock(store, "p_missing", 5, "", "", "", "").value());
  EXPECT_FALSE(adjustStock(store, tea, 2, "theft", "", "", "").ok());
  EXPECT_FALSE(adjustStock(store, tea, 2, "purchase", "", "", "gd_missing").ok());
  EXPECT_EQ(audits(), before);
  EXPECT_EQ(item(tea)["stock"], 7);

  // Putting stock back without a record of its own.
  ASSERT_TRUE(restoreStock(store, tea, 2, "", "Sale deleted").value());
  EXPECT_EQ(item(tea)["stockLog"].back()["reason"], "return");
  EXPECT_EQ(audits(), before);
}

TEST_F(InventoryOps, TransfersAreAuditedAndRefusedWithASentenceWhenTheyCannotHappen) {
  const std::string rice = add({{"name", "Rice"}, {"price", 50}, {"stock", 8}});
  const std::string back = godown("Back store");
  ASSERT_TRUE(transferStock(store, rice, "", back, 5).value());
  // stockAt holds the godown's share and stock the total over all places. Main has no figure of
  // its own: it is the remainder, here 8 - 5 = 3.
  EXPECT_EQ(item(rice)["stockAt"][back], 5);
  EXPECT_EQ(item(rice)["stock"], 8);
  const Json& entry = lastAudit();
  EXPECT_EQ(entry["action"], "inventory.transfer");
  EXPECT_EQ(entry["summary"], "Rice: Transfer 5 Main → Back store");
  EXPECT_EQ(entry["diff"]["stockAt"]["new"][back], 5);

  EXPECT_EQ(transferStock(store, rice, back, back, 1).error(), "Pick two different godowns.");
  EXPECT_EQ(transferStock(store, rice, back, "", 0).error(), "Type how many to move.");
  // Main holds 3 after the first transfer, so asking for 4 is one too many.
  EXPECT_EQ(transferStock(store, rice, "", back, 4).error(), "Main has only 3 pcs.");
  EXPECT_FALSE(transferStock(store, "p_missing", "", back, 1).value());
}

TEST_F(InventoryOps, AGodownHoldingStockCannotBeDeleted) {
  const std::string rice = add({{"name", "Rice"}, {"price", 50}, {"stock", 8}});
  const std::string oil = add({{"name", "Oil"}, {"price", 150}, {"stock", 0}});
  const std::string back = godown("Back store");
  ASSERT_TRUE(transferStock(store, rice, "", back, 2).value());
  // The choice is stored on the business record as counterGodownId, hence the settings action in
  // the audit entry.
  ASSERT_TRUE(setCounterGodown(store, back).value());
  EXPECT_EQ(lastAudit()["action"], "settings.business_update");

  // Back store still holds 2 of the rice, so the delete returns false and the godown stays listed.
  EXPECT_FALSE(deleteGodown(store, back));
  EXPECT_EQ(state().list("godowns")->size(), 1u);

  // Only zero (or a negative amount left by older data) remains: the delete goes through.
  ASSERT_TRUE(transferStock(store, rice, back, "", 2).value());
  // The negative share is written straight into the state, because a transfer refuses to move more
  // than a place holds.
  Json oilNow = item(oil);
  oilNow["stockAt"] = {{back, -1}};
  auto replaced = replaceById(state().list("products"), oil, [&](const Value&) { return oilNow; });
  store.setState({{"products", Field::of(*replaced)}});
  EXPECT_TRUE(deleteGodown(store, back));
  EXPECT_TRUE(state().list("godowns")->empty());
  // Deleting also strips the godown's key from the items' stockAt and clears it as the counter
  // godown, so no reference to the removed id stays behind in them.
  EXPECT_FALSE(item(rice)["stockAt"].contains(back));
  EXPECT_FALSE(item(oil)["stockAt"].contains(back));
  EXPECT_EQ(state().value("business")["counterGodownId"], "");
  EXPECT_FALSE(deleteGodown(store, ""));  // Main is not a stored godown
}

TEST_F(InventoryOps, GodownNamesAreUniqueIgnoringCaseAndMainIsTaken) {
  const std::string back = godown("Back store");
  // Names are compared trimmed and without regard to case, yet the message repeats the name as
  // typed, less its outer spaces.
  EXPECT_EQ(saveGodown(store, " back STORE ", "").error(), "back STORE already exists");
  EXPECT_EQ(saveGodown(store, "main", "").error(), "main already exists");
  EXPECT_FALSE(saveGodown(store, "  ", "").ok());
  ASSERT_TRUE(saveGodown(store, "Back Store", back).ok());  // renaming itself is fine
  EXPECT_EQ(textField(*(*state().list("godowns"))[0], "name"), "Back Store");
}

TEST_F(InventoryOps, CountingCorrectsOnlyTheTalliedItemsThatDiffer) {
  const std::string a = add({{"name", "A"}, {"price", 1}, {"stock", 10}});
  const std::string b = add({{"name", "B"}, {"price", 1}, {"stock", 4}});
  const std::string c = add({{"name", "C"}, {"price", 1}, {"stock", 7}});
  // Kept to compare pointers later: the same pointer proves that the record was left alone, not
  // rebuilt with equal contents.
  const RecordPtr bBefore = findById(state().list("products"), b);
  const RecordPtr cBefore = findById(state().list("products"), c);

  // A negative tally refuses the count, and item A keeps its 10, as the delta of 2 below confirms.
  EXPECT_FALSE(saveStockCount(store, {{a, -1}}).ok());
  // A is off by 2, B matches the books and p_gone no longer exists, so the result counts one
  // correction and the missing item raises no error.
  auto corrected = saveStockCount(store, {{a, 12}, {b, 4}, {"p_gone", 3}});
  ASSERT_TRUE(corrected.ok());
  EXPECT_EQ(corrected.value(), 1u);
  EXPECT_EQ(item(a)["stock"], 12);
  EXPECT_EQ(item(a)["stockLog"].back()["note"], "Stock count");
  EXPECT_EQ(item(a)["stockLog"].back()["delta"], 2);
  EXPECT_EQ(findById(state().list("products"), b), bBefore);  // counted, same as the books
  EXPECT_EQ(findById(state().list("products"), c), cBefore);  // never counted
  // The count reaches the activity log with what it corrected.
  const Json logged = toJson(*state().list("auditLogs")->front());
  EXPECT_EQ(logged["action"], "inventory.stock_count");
  EXPECT_EQ(logged["summary"], "Saved a stock count: 1 item corrected");
  // The diff is keyed by the item's name, not its id.
  EXPECT_EQ(logged["diff"], (Json{{"A", {{"old", 10}, {"new", 12}}}}));
  // A count that changes nothing leaves no entry.
  const size_t entries = state().list("auditLogs")->size();
  EXPECT_EQ(saveStockCount(store, {{a, 12}}).value(), 0u);
  EXPECT_EQ(state().list("auditLogs")->size(), entries);
}

TEST_F(InventoryOps, EditsKeepCostHistoryLogStockChangesAndBulkChangesRefreshTheDate) {
  const std::string tea = add({{"name", "Tea"}, {"price", 10}, {"cost", 6}, {"stock", 10}});
  // One minute in milliseconds, so that updatedDate moves from 06:30 to 06:31.
  clock.advance(60'000);
  ASSERT_TRUE(updateProduct(store, tea, {{"cost", 7}, {"stock", 15}}).value());
  const Json now = item(tea);
  // The history holds the cost set by the edit; the 6 the item was created with is not in it.
  EXPECT_EQ(now["costHistory"], Json::parse(R"([{"date":"2025-06-15","cost":7}])"));
  EXPECT_EQ(now["stockLog"].back()["note"], "Edited in inventory");
  EXPECT_EQ(now["stockLog"].back()["delta"], 5);
  EXPECT_EQ(now["updatedDate"], "2025-06-15T06:31:00.000Z");
  const Json& entry = lastAudit();
  EXPECT_EQ(entry["action"], "inventory.product_update");
  EXPECT_EQ(entry["diff"]["cost"], Json::parse(R"({"old":6,"new":7})"));
  EXPECT_EQ(entry["diff"]["stock"], Json::parse(R"({"old":10,"new":15})"));
  // The edit does change updatedDate, but the diff leaves it out.
  EXPECT_FALSE(entry["diff"].contains("updatedDate"));

  // Costs 8 to 21 follow the earlier 7, making 15 changes on one day. They are not merged by date;
  // the list keeps the latest 12, which are 10 to 21.
  for (int i = 0; i < 14; ++i) ASSERT_TRUE(updateProduct(store, tea, {{"cost", 8 + i}}).value());
  EXPECT_EQ(item(tea)["costHistory"].size(), 12u);
  EXPECT_EQ(item(tea)["costHistory"].back()["cost"], 21);

  clock.advance(60'000);
  // The unknown id is skipped and not counted, and the stock value is dropped while the category
  // is applied.
  EXPECT_EQ(bulkUpdateProducts(store, Json::array({tea, "p_gone"}), {{"category", "Drinks"}, {"stock", 999}}).value(), 1u);
  EXPECT_EQ(item(tea)["category"], "Drinks");
  EXPECT_EQ(item(tea)["stock"], 15);  // stock moves only by movements
  EXPECT_EQ(item(tea)["updatedDate"], "2025-06-15T06:32:00.000Z");
}

TEST_F(InventoryOps, DeletingAndCategoriesAndBatches) {
  const std::string a = add({{"name", "A"}, {"price", 1}, {"category", " Dairy "}});
  const std::string b = add({{"name", "B"}, {"price", 1}, {"category", "Dairy"}});
  // Both items match, although the first was added with spaces around its category.
  EXPECT_EQ(renameCategory(store, "Dairy", "Milk").value(), 2u);
  EXPECT_EQ(item(a)["category"], "Milk");
  EXPECT_EQ(removeCategory(store, "Milk"), 2u);
  EXPECT_FALSE(item(b).contains("category"));

  // The id given twice counts once, so three ids delete two items.
  EXPECT_EQ(bulkDeleteProducts(store, Json::array({a, b, a})), 2u);
  EXPECT_TRUE(state().list("products")->empty());
  EXPECT_EQ(lastAudit()["action"], "inventory.product_delete");
  EXPECT_EQ(lastAudit()["summary"], "Deleted item \"B\"");

  const std::string syrup = add({{"name", "Syrup"}, {"price", 60}, {"stock", 10}, {"batchTrack", true}});
  EXPECT_EQ(tagBatch(store, syrup, "", "", 1).error(), "Type the batch no.");
  // Just units without a batch can be tagged, and all 10 are still untagged.
  EXPECT_EQ(tagBatch(store, syrup, "B1", "", 11).error(), "Only 10 pcs has no batch.");
  // Tagging labels 4 units already in stock, so the total stays 10. Writing the batch off below
  // does remove them: 10 - 4 = 6.
  ASSERT_TRUE(tagBatch(store, syrup, "B1", "2025-03", 4).value());
  EXPECT_EQ(item(syrup)["stock"], 10);
  EXPECT_EQ(item(syrup)["batches"], Json::parse(R"([{"no":"B1","exp":"2025-03","qty":4}])"));
  ASSERT_TRUE(writeOffBatch(store, syrup, "B1").value());
  EXPECT_EQ(item(syrup)["stock"], 6);
  EXPECT_EQ(item(syrup)["stockLog"].back()["reason"], "wastage");
  EXPECT_EQ(item(syrup)["stockLog"].back()["note"], "Expired, written off · Batch B1");
  EXPECT_EQ(lastAudit()["action"], "inventory.stock_adjust");
}

TEST_F(InventoryOps, ASaleTakesStockAndDeletingItPutsBatchesAndRecipeIngredientsBack) {
  const std::string tea = add({{"name", "Masala tea"}, {"price", 20}, {"stock", 5}, {"batchTrack", true}});
  // Adds batch T1 with 4 units on top of the 5 loose ones, 9 in total.
  ASSERT_TRUE(adjustStock(store, tea, 4, "purchase", "", "T1", "").value());
  store.setState({{"business", Field::of(Json{{"name", "Chai Point"}, {"workshop", "restaurant"}})},
                  {"ingredients", Field::of(makeList({makeRecord({{"id", "ing_milk"}, {"name", "Milk"}, {"stock", 2}})}))},
                  {"recipes", Field::of(Json{{tea, {{{"ingredientId", "ing_milk"}, {"qty", 0.15}}}}})}});
  const Json sale = Json::parse(R"({"id":"sale_1","date":"2025-06-15","time":"11:00","customer":"Walk-in",
    "lines":[{"productId":")" + tea + R"(","qty":7,"price":20}]})");

  // Both sale operations collect their changes here; the test then hands them to the store with
  // commit.
  FieldChanges out;
  const Json taken = takeSaleStock(store, out, sale);
  store.commit(out);
  // Each line of the returned sale lists what it drew from batches: of 7 sold, 5 were loose and 2
  // came from T1.
  EXPECT_EQ(taken["lines"][0]["taken"], Json::parse(R"([{"no":"T1","qty":2}])"));  // 5 loose first
  EXPECT_EQ(item(tea)["stock"], 2);
  EXPECT_FALSE(item(tea)["stockLog"].back().contains("note"));  // a walk-in leaves no name
  // Each tea uses 0.15 of milk, so 2 - 7 × 0.15 = 0.95.
  EXPECT_DOUBLE_EQ(numberField(*(*state().list("ingredients"))[0], "stock"), 0.95);

  FieldChanges back;
  // Pass the sale returned by takeSaleStock, not the original: its taken list names the batches to
  // refill. T1 gets its 2 back and holds 4 again, and the total returns to 2 + 7 = 9.
  returnSaleStock(store, back, *makeRecord(taken));  // the sale as it was stored
  store.commit(back);
  EXPECT_EQ(item(tea)["stock"], 9);
  EXPECT_EQ(item(tea)["batches"][0]["qty"], 4);
  EXPECT_EQ(item(tea)["stockLog"].back()["note"], "Sale deleted");
  EXPECT_DOUBLE_EQ(numberField(*(*state().list("ingredients"))[0], "stock"), 2);
}

}  // namespace
}  // namespace brisko
