// The sales counter through the registry, as the page calls it: the bill
// being built, saving a sale with its stock, tax, recipe, party and
// activity-log effects, deleting it, the credit list and the links.
#include <gtest/gtest.h>

#include "core/records.hpp"
#include "open_business.hpp"

namespace brisko {
namespace {

// Runs the counter's operations against an open business held in a store and reads the effects
// back from that store. A test adds its items first, since bill lines refer to them by id, then
// has the bill quoted and saves the sale found inside the quote. The saved sale, the products and
// the activity log are then looked up afresh, so the checks see stored state and not the page's
// answer. Tests that need another kind of shop, a staff session or older records write them
// straight into the store before the call that depends on them.
struct SalesCounter : PageOnOpenBusiness {
  SalesCounter() : PageOnOpenBusiness(11) {
    // With "registered" here, the tests that leave the profile alone run in a shop that charges
    // GST. The others replace this field.
    store.setState({{"business", Field::of(Json{{"name", "Sharma Traders"}, {"owner", "Ramesh Sharma"},
                                                 {"gstStatus", "registered"}})}});
  }
  std::string item(Json fields) { return addItem(std::move(fields)); }
  Json product(const std::string& id) const { return record("products", id); }
  Json sale(const std::string& id) const { return record("sales", id); }
  size_t entries(std::string_view action) const {
    size_t n = 0;
    // The comparison is done before the addition and counts as 0 or 1, so n grows by one for each
    // entry whose action matches exactly.
    for (const auto& e : *store.getState().list("auditLogs")) n += textField(*e, "action") == action;
    return n;
  }
  Json quote(Json bill) { return page.ok("quoteSale", {std::move(bill)}); }
  // Rings the bill up as the screen does: its quote's sale, saved.
  Result<Json> ringUp(Json bill, Json choices = Json::object()) {
    // Only the quote's "sale" member goes to addSale. The owner's answers to warnings travel
    // beside it as choices, so they are never part of the stored sale's input.
    const Json q = quote(std::move(bill));
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. A shortage of
    // stock or ingredients leaves canSave true: such bills pass here and are turned down by
    // addSale until the matching choice is given.
    EXPECT_TRUE(q["canSave"].get<bool>()) << q;
    return page.call("addSale", {q["sale"], choices});
  }
  // For sales that are meant to succeed. A refusal fails the test with its sentence and gives an
  // empty id, so the caller runs on to its own checks.
  std::string sold(Json bill, Json choices = Json::object()) {
    auto id = ringUp(std::move(bill), std::move(choices));
    EXPECT_TRUE(id.ok()) << (id.ok() ? "" : id.error());
    return id.ok() ? id.value().get<std::string>() : "";
  }
};

TEST_F(SalesCounter, AGstItemSoldTwiceForCashStoresItsTaxTakesItsStockAndIsLoggedOnce) {
  // The price contains the tax: 118 at 18 % is 100 for the goods and 18 of GST. No stock is given,
  // and the 8 left after selling 2 shows that such an item starts with 10.
  const std::string soap = item({{"name", "Soap"}, {"price", 118}, {"gstRate", 18}});
  Json bill = {{"lines", Json::array()}, {"mode", "cash"}};
  // addToBill hands back a new bill, which must be passed into the next call or the first tap is
  // lost. The second tap finds the soap's line and raises its qty to 2.
  for (int i = 0; i < 2; ++i) bill = page.ok("addToBill", {bill, {{"productId", soap}}})["bill"];
  EXPECT_EQ(bill["lines"].size(), 1u);
  EXPECT_EQ(bill["lines"][0]["qty"], 2);
  const Json q = quote(bill);
  EXPECT_EQ(q["total"], 236);
  EXPECT_EQ(q["saveLabel"]["key"], "sl_save_sale");

  const std::string id = sold(bill);
  const Json s = sale(id);
  EXPECT_EQ(s["amount"], 236);
  // Taken out of the total and not added to it: 236 × 18 / 118 = 36.
  EXPECT_EQ(s["tax"], 36);
  EXPECT_EQ(s["lines"][0]["gst"], 18);
  EXPECT_EQ(s["customer"], "Walk-in");
  EXPECT_EQ(product(soap)["stock"], 8);
  EXPECT_EQ(entries("sale.create"), 1u);
  // Saving the sale was the last thing done, and its entry is read from the front of the log. The
  // summary names the sale by the last six characters of its id.
  const Json entry = toJson(*(*store.getState().list("auditLogs"))[0]);
  EXPECT_EQ(entry["summary"], "Created sale #" + id.substr(id.size() - 6) + " of ₹236 for Walk-in");
  EXPECT_EQ(entry["module"], "sales");
  EXPECT_EQ(store.getState().list("contacts")->size(), 0u);  // a walk-in buyer is no party
}

TEST_F(SalesCounter, TaxIsWorkedOutOnlyForCounterSalesOfABusinessThatShowsGst) {
  // A shop that is "unsure" of its status is treated like a registered one. Unregistered and
  // composition shops store no tax member at all, which is different from storing 0.
  const struct {
    const char* status;
    bool taxed;
  } cases[] = {{"registered", true}, {"unsure", true}, {"unregistered", false}, {"composition", false}};
  for (const auto& c : cases) {
    // The status has to be in place before the sale is saved, since that is when the tax is
    // settled. For the taxed shops 1180 splits into 1000 and 180.
    store.setState({{"business", Field::of(Json{{"name", "Shop"}, {"gstStatus", c.status}})}});
    const std::string fan = item({{"name", std::string("Fan ") + c.status}, {"price", 1180}, {"gstRate", 18}});
    const Json s = sale(sold({{"lines", {{{"productId", fan}, {"qty", 1}}}}}));
    EXPECT_EQ(s.contains("tax"), c.taxed) << c.status;
    // Reading a missing member of a const Json is undefined in the JSON library, so the amount is
    // looked at only where the tax must exist.
    if (c.taxed) {
      EXPECT_EQ(s["tax"], 180) << c.status;
    }
  }
}

TEST_F(SalesCounter, TwoBoxesOfTwelveAreStoredAsTwentyFourPiecesAtTheirPiecePrice) {
  const std::string pens = item({{"name", "Pens"}, {"price", 20}, {"cost", 15}, {"stock", 100},
                                 {"pack", {{"unit", "box"}, {"size", 12}}}});
  // With byPack the bill's qty counts boxes. Saving turns it into pieces, 2 × 12 = 24, so that
  // stock and later returns work in one unit.
  const Json bill = {{"lines", {{{"productId", pens}, {"qty", 2}, {"byPack", true}}}}};
  const Json q = quote(bill);
  // The quote still speaks in boxes: 12 × 20 = 240 for one and 480 for two. The profit is 480 less
  // 24 pieces at a cost of 15, which is 120.
  EXPECT_EQ(q["lines"][0]["unitPrice"], 240);
  EXPECT_EQ(q["lines"][0]["text"]["key"], "sl_line_pack");
  EXPECT_EQ(q["total"], 480);
  EXPECT_EQ(q["profit"], 120);
  const Json s = sale(sold(bill));
  EXPECT_EQ(s["lines"][0]["qty"], 24);
  EXPECT_EQ(s["lines"][0]["price"], 20);
  EXPECT_EQ(s["qty"], 24);
  // Cost is stored for the whole sale, 24 × 15 = 360, while the line keeps the price of one piece.
  EXPECT_EQ(s["cost"], 360);
  EXPECT_EQ(product(pens)["stock"], 76);
}

TEST_F(SalesCounter, SellingMoreThanTheStockWaitsForSaveAnyway) {
  const std::string rice = item({{"name", "Rice"}, {"price", 50}, {"stock", 1}});
  const Json bill = {{"lines", {{{"productId", rice}, {"qty", 3}}}}};
  const Json q = quote(bill);
  // The shortage changes the label of the button and adds a warning, but the bill can still be
  // saved. The warning carries the same item text that the refusal below puts in its sentence.
  EXPECT_EQ(q["saveLabel"]["key"], "sl_save_anyway");
  EXPECT_EQ(q["overStock"][0]["want"], 3);
  EXPECT_EQ(q["warning"]["params"]["items"], "Rice (have 1 pcs, selling 3 pcs)");

  // Without the choice the save is refused as a whole: there is no sale record and the stock stays
  // at 1.
  auto refused = ringUp(bill);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().key, "sl_over_stock");
  EXPECT_EQ(refused.error(), "More than you have in stock: Rice (have 1 pcs, selling 3 pcs). Stock will go below zero.");
  EXPECT_EQ(store.getState().list("sales")->size(), 0u);
  EXPECT_EQ(product(rice)["stock"], 1);

  // The choice is named after the quote's overStock member. Once it is given stock may go
  // negative: 1 − 3 = −2.
  sold(bill, {{"overStock", true}});
  EXPECT_EQ(product(rice)["stock"], -2);
}

TEST_F(SalesCounter, DeletingASaleReturnsStockToTheBatchesItCameFrom) {
  const std::string syrup = item({{"name", "Syrup"}, {"price", 60}, {"stock", 5}, {"batchTrack", true}});
  // Puts 3 of the 5 pieces into batch A, which leaves 2 that belong to no batch.
  page.ok("tagBatch", {syrup, "A", "", 3});
  // Handed to addSale directly, without a quote. The line asks for all 5 from batch A, which holds
  // only 3, so the sale has to draw on both kinds of stock.
  const Json given = {{"lines", {{{"productId", syrup}, {"name", "Syrup"}, {"qty", 5}, {"price", 60}, {"batch", "A"}}}},
                      {"amount", 300}, {"mode", "cash"}};
  const std::string id = page.ok("addSale", {given}).get<std::string>();
  // "taken" records what really left each batch and not what was asked for. Deleting depends on
  // it: going by the line's qty would put 5 back into A.
  EXPECT_EQ(sale(id)["lines"][0]["taken"], Json::parse(R"([{"no":"A","qty":3}])"));
  EXPECT_EQ(product(syrup)["stock"], 0);

  EXPECT_EQ(page.ok("deleteSale", {id}), true);
  EXPECT_EQ(product(syrup)["stock"], 5);
  EXPECT_EQ(product(syrup)["batches"][0]["qty"], 3);  // 3 back to A, the other 2 without a batch
  EXPECT_EQ(sale(id), nullptr);
  EXPECT_EQ(entries("sale.delete"), 1u);
  // Deleting a sale that is already gone is not an error. It answers false, where the first delete
  // answered true.
  EXPECT_EQ(page.ok("deleteSale", {id}), false);
}

TEST_F(SalesCounter, AnItemWithoutAKindGetsBackWhatItsSaleTook) {
  const std::string oil = item({{"name", "Oil"}, {"price", 150}, {"stock", 4}});
  // Older records carry no kind; they count as products both ways.
  Json bare = product(oil);
  bare.erase("kind");
  // Replaces the whole product list with the one record. It keeps its id, so the sale still finds
  // it. If only one direction treated a missing kind as a product, the stock would not come back
  // from 1 to 4.
  store.setState({{"products", Field::of(makeList({makeRecord(bare)}))}});
  const std::string id = sold({{"lines", {{{"productId", oil}, {"qty", 3}}}}});
  EXPECT_EQ(product(oil)["stock"], 1);
  page.ok("deleteSale", {id});
  EXPECT_EQ(product(oil)["stock"], 4);
}

TEST_F(SalesCounter, UndoingASaleDeletesItAndPutsItsStockBack) {
  const std::string tea = item({{"name", "Tea"}, {"price", 10}});
  const std::string id = sold({{"lines", {{{"productId", tea}, {"qty", 4}}}}});
  // Undo works on a log entry and not on a sale, so the id is read from the front of the log
  // before anything else is logged.
  const std::string created = textField(*(*store.getState().list("auditLogs"))[0], "id");
  // Null means the undo was done. When it can't be done the same call answers with the key of a
  // reason, as the test with the credit note shows.
  EXPECT_EQ(page.ok("undoActivity", {created}), nullptr);
  EXPECT_EQ(sale(id), nullptr);
  EXPECT_EQ(product(tea)["stock"], 10);
  // The undo leaves an entry of its own, the same one that an ordinary delete writes.
  EXPECT_EQ(entries("sale.delete"), 1u);
}

TEST_F(SalesCounter, ASaleThatGoodsCameBackAgainstIsNotDeleted) {
  const std::string tea = item({{"name", "Tea"}, {"price", 10}});
  const std::string id = sold({{"lines", {{{"productId", tea}, {"qty", 4}}}}});
  // The note is written straight into the store, so its restock flag moves no goods here. That is
  // why the stock below is 6, which is 10 less the 4 sold.
  store.setState({{"creditNotes", Field::of(makeList({makeRecord({{"id", "cn_1"}, {"saleId", id}, {"restock", true}})}))}});
  // The detail view gives the refusal in advance under the same key that deleteSale fails with, so
  // the screen and the operation can't disagree.
  EXPECT_EQ(page.ok("saleDetail", {id})["deleteRefusal"]["key"], "sl_err_delete_returned");

  auto refused = page.call("deleteSale", {id});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().key, "sl_err_delete_returned");
  EXPECT_NE(refused.error().find("Delete the credit note first."), std::string::npos);
  EXPECT_NE(sale(id), nullptr);
  EXPECT_EQ(product(tea)["stock"], 6);
  // The log may hold entries of other kinds, so the sale's own is found by its action. Undo must
  // be barred too, or it would be a way round the refused delete.
  for (const auto& e : *store.getState().list("auditLogs"))
    if (textField(*e, "action") == "sale.create") {
      EXPECT_EQ(page.ok("undoActivity", {textField(*e, "id")}), "und_why_returns");
    }
}

TEST_F(SalesCounter, ARestaurantSaleLowersEachRecipeIngredientAndShortagesWaitForTheOwner) {
  store.setState({{"business", Field::of(Json{{"name", "Dhaba"}, {"workshop", "restaurant"}, {"gstStatus", "unregistered"}})}});
  const std::string tikka = item({{"name", "Paneer tikka"}, {"price", 200}, {"stock", 100}});
  const std::string paneer = page.ok("addIngredient", {{{"name", "Paneer"}, {"unit", "kg"}, {"stock", 1}}}).get<std::string>();
  const std::string oil = page.ok("addIngredient", {{{"name", "Oil"}, {"unit", "L"}, {"stock", 5}}}).get<std::string>();
  page.ok("setRecipe", {tikka, {{{"ingredientId", paneer}, {"qty", 0.2}}, {{"ingredientId", oil}, {"qty", 0.05}}}});
  // Looks the ingredient up in the current state at each call, so it sees the stock as the latest
  // sale left it.
  auto stockOf = [&](const std::string& id) { return toJson(*findById(store.getState().list("ingredients"), id))["stock"]; };

  sold({{"lines", {{{"productId", tikka}, {"qty", 3}}}}});
  // Three plates at 0.2 kg use 0.6 of the 1 kg. The exact comparison needs the stored stock to be
  // rounded, because 3 × 0.2 in doubles is 0.6000000000000001.
  EXPECT_EQ(stockOf(paneer), 0.4);
  EXPECT_EQ(stockOf(oil), 4.85);

  const Json bill = {{"lines", {{{"productId", tikka}, {"qty", 3}}}}};
  const Json q = quote(bill);
  // Paneer is the only shortage: 0.6 is needed and 0.4 is left, while 4.85 L of oil easily covers
  // 0.15.
  ASSERT_EQ(q["recipesShort"].size(), 1u);
  EXPECT_EQ(q["recipesShort"][0], Json::parse(R"({"itemName":"Paneer tikka","ingredientName":"Paneer","need":0.6,"have":0.4,"unit":"kg"})"));
  EXPECT_EQ(ringUp(bill).failure().key, "sl_err_recipes_short");

  // The sales permission lets staff sell but not accept a shortage. The same choice that works for
  // the owner is refused here, under a different key.
  store.setState({{"session", Field::of(Json{{"kind", "staff"}, {"staffId", "st_1"}, {"name", "Meena"}, {"perms", {"sales"}}})}});
  EXPECT_EQ(ringUp(bill, {{"recipesShort", true}}).failure().key, "sl_err_recipes_owner");
  // With a null session the call counts as the owner's again, so the save below goes through.
  store.setState({{"session", Field::of(Json(nullptr))}});
  sold(bill, {{"recipesShort", true}});
  EXPECT_EQ(stockOf(paneer), -0.2);  // stock may go below zero once the owner says so
}

TEST_F(SalesCounter, TheAmountIsStoredRoundedToPaise) {
  const std::string ghee = item({{"name", "Ghee"}, {"price", 33.1}});
  const Json bill = {{"lines", {{{"productId", ghee}, {"qty", 3}}}}};
  EXPECT_EQ(quote(bill)["total"], 99.3);
  // The quote has already rounded its total, so the raw sum is put back into the sale. This way
  // the test reaches the rounding that addSale does by itself.
  Json raw = quote(bill)["sale"];
  raw["amount"] = 3 * 33.1;  // 99.30000000000001 as the page would add it up
  const std::string id = page.ok("addSale", {raw}).get<std::string>();
  EXPECT_EQ(sale(id)["amount"], 99.3);
}

TEST_F(SalesCounter, BadInputIsRefusedWithASentenceAndNothingIsStored) {
  const std::string tea = item({{"name", "Tea"}, {"price", 10}});
  // A sale that would be accepted as it stands. Each case spoils one member of it, so the expected
  // key can come from that member alone.
  const Json good = {{"lines", {{{"productId", tea}, {"name", "Tea"}, {"qty", 1}, {"price", 10}, {"cost", 0}}}},
                     {"amount", 10}, {"mode", "cash"}};
  // The first date is well formed but lies one day after the fixture's today, 2025-06-15. The
  // second has the wrong order of parts. The path is a JSON pointer, so it can reach into a line.
  const struct {
    const char* path;
    Json value;
    const char* key;
  } cases[] = {
      {"/date", "2025-06-16", "sl_err_date"},
      {"/date", "15-06-2025", "sl_err_date"},
      {"/time", "25:00", "sl_err_time"},
      {"/customer", std::string(121, 'a'), "sl_err_customer"},
      {"/customer", "Ram\u0001", "sl_err_customer"},
      {"/mode", "card", "sl_err_mode"},
      {"/amount", 0, "sl_err_empty"},
      {"/amount", 2e9, "sl_err_amount"},
      {"/lines/0/qty", -1, "sl_err_qty"},
      {"/lines/0/price", "ten", "sl_err_price"},
      {"/lines/0/productId", "p_gone", "sl_err_product"},
      {"/lines", Json::array(), "sl_err_empty"},
      {"/godownId", "gd_gone", "sl_err_godown"},
      {"/collected", "yes", "sl_err_collected"},
  };
  for (const auto& c : cases) {
    Json bad = good;
    // Writing through a pointer creates the member when it is missing, as with date and time, and
    // replaces it otherwise.
    bad[Json::json_pointer(c.path)] = c.value;
    auto r = page.call("addSale", {bad});
    // Stops the test here, since a call that succeeded has no failure to read below.
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.failure().key, c.key) << c.path;
    EXPECT_FALSE(r.error().empty());
  }
  EXPECT_EQ(store.getState().list("sales")->size(), 0u);
  EXPECT_EQ(product(tea)["stock"], 10);

  // What the core fills is never taken from the page.
  Json sneaky = good;
  // Such members are dropped quietly and do not get the sale refused: the call below succeeds and
  // the stored record lacks all three.
  sneaky["tax"] = 999;
  sneaky["invoiceId"] = "inv_1";
  sneaky["lines"][0]["taken"] = Json::parse(R"([{"no":"X","qty":1}])");
  const Json s = sale(page.ok("addSale", {sneaky}).get<std::string>());
  EXPECT_FALSE(s.contains("invoiceId"));
  EXPECT_FALSE(s["lines"][0].contains("taken"));
  EXPECT_FALSE(s.contains("tax"));  // worked out by the core: Tea carries no GST
}

TEST_F(SalesCounter, BuyersBecomePartiesOnceAndScanAndSellFillsInTheirBlanks) {
  const std::string tea = item({{"name", "Tea"}, {"price", 10}, {"stock", 100}});
  const Json line = {{{"productId", tea}, {"qty", 1}}};
  auto contacts = [&] { return store.getState().list("contacts")->size(); };
  // The walk-in name is recognised whatever its case and the spaces around it, so no party is made
  // of it.
  sold({{"lines", line}, {"customer", "  walk-IN "}});
  EXPECT_EQ(contacts(), 0u);
  // Parties are matched by phone and not by name. This number has a country code and spaces, yet
  // the next sale's plain ten digits find the same party, even under a longer name.
  sold({{"lines", line}, {"customer", "Anita"}, {"custPhone", "+91 98765 43210"}});
  EXPECT_EQ(contacts(), 1u);
  EXPECT_EQ(entries("crm.contacts_create"), 1u);
  sold({{"lines", line}, {"customer", "Anita Devi"}, {"custPhone", "9876543210"}});  // the same phone
  EXPECT_EQ(contacts(), 1u);

  // The party from before had no email. With buyerFromScan the sale fills that gap, in lower case,
  // and adds no second party.
  sold({{"lines", line}, {"customer", "Anita"}, {"custEmail", "Anita@Mail.IN"}, {"custPhone", "98765 43210"}},
       {{"buyerFromScan", true}});
  ASSERT_EQ(contacts(), 1u);
  EXPECT_EQ(toJson(*(*store.getState().list("contacts"))[0])["email"], "anita@mail.in");

  sold({{"lines", line}, {"custPhone", "9000000001"}}, {{"buyerFromScan", true}});
  ASSERT_EQ(contacts(), 2u);
  // New parties go to the front of the list, so index 0 is the one just made and not the first
  // buyer.
  const Json fresh = toJson(*(*store.getState().list("contacts"))[0]);
  EXPECT_EQ(fresh["name"], "9000000001");  // named by the phone when no name was typed
  EXPECT_EQ(fresh["createdDate"], "2025-06-15");
}

TEST_F(SalesCounter, CreditSalesAreListedRemindedAndCollected) {
  const std::string tea = item({{"name", "Tea"}, {"price", 250}, {"stock", 100}});
  const std::string id =
      sold({{"lines", {{{"productId", tea}, {"qty", 2}}}}, {"mode", "credit"}, {"customer", "Anita"}, {"custPhone", "9876543210"}});
  // A credit sale marked as collected owes nothing, so it must stay out of the credit list: one
  // row and 500 remain, not two rows and 750.
  sold({{"lines", {{{"productId", tea}, {"qty", 1}}}}, {"mode", "credit"}, {"collected", true}});  // paid right away

  Json credit = page.ok("creditView");
  ASSERT_EQ(credit["rows"].size(), 1u);
  EXPECT_EQ(credit["total"], 500);
  EXPECT_EQ(credit["heading"]["params"], Json::parse(R"({"total":"₹500","n":"1"})"));
  EXPECT_EQ(page.ok("salesView")["creditTab"]["params"]["total"], "₹500");

  // The first call also records that a reminder was made. This is why the second call says it is
  // not the first, and why the row turns to reminded.
  const Json reminder = page.ok("remindCredit", {id});
  EXPECT_TRUE(reminder["firstReminder"].get<bool>());
  // rfind with position 0 looks at the start of the text only, so this checks a prefix and leaves
  // the rest of the message free. The ten-digit number has gained 91 in front.
  EXPECT_EQ(reminder["link"].get<std::string>().rfind("https://wa.me/919876543210?text=Hi%20Anita%2C%20a%20balance%20of%20%E2%82%B9500", 0), 0u);
  EXPECT_FALSE(page.ok("remindCredit", {id})["firstReminder"].get<bool>());
  EXPECT_TRUE(page.ok("creditView")["rows"][0]["reminded"].get<bool>());

  EXPECT_EQ(page.ok("collectCredit", {id, "UPI"}), true);
  EXPECT_EQ(page.ok("creditView")["rows"].size(), 0u);
  // The history runs from newest to oldest, so the first sale made is the second row.
  const Json row = page.ok("salesView")["rows"][1];
  EXPECT_EQ(row["id"], id);
  EXPECT_TRUE(row["paid"].get<bool>());
  EXPECT_EQ(sale(id)["collectedMode"], "UPI");
  EXPECT_EQ(sale(id)["collectedDate"], "2025-06-15");
  // Two reminders and one collection leave a single update in the log, so reminders are not logged
  // as changes to the sale.
  EXPECT_EQ(entries("sale.update"), 1u);
}

TEST_F(SalesCounter, TheHistoryLeavesOutServicesAndSaysWhatAnOlderSaleSold) {
  const std::string tea = item({{"name", "Tea"}, {"price", 10}});
  const std::string haircut = item({{"name", "Haircut"}, {"price", 100}, {"kind", "service"}});
  sold({{"lines", {{{"productId", tea}, {"qty", 2}}}}, {"mode", "upi"}});
  // This sale and the next use the older form, with the product and qty on the sale itself and no
  // lines.
  page.ok("addSale", {{{"productId", haircut}, {"qty", 1}, {"amount", 100}, {"mode", "cash"}}});
  const std::string old = page.ok("addSale", {{{"productId", tea}, {"qty", 3}, {"amount", 30}, {"mode", "cash"}}}).get<std::string>();
  // Deleted before the views are asked for, so they have to cope with sales whose product is gone.
  // Both still count: 20 + 30 = 50, with the haircut's 100 left out.
  page.ok("deleteProduct", {tea});

  const Json view = page.ok("salesView");
  ASSERT_EQ(view["rows"].size(), 2u);
  EXPECT_EQ(view["sum"], 50);
  EXPECT_EQ(view["rows"][1]["badge"], "upi");
  const Json detail = page.ok("saleDetail", {old});
  EXPECT_EQ(detail["lines"][0]["said"]["key"], "sl_deleted_item");
  EXPECT_EQ(detail["lines"][0]["qty"], 3);
  // An unknown id is an ordinary answer of null and not a failure.
  EXPECT_EQ(page.ok("saleDetail", {"sale_none"}), nullptr);
}

TEST_F(SalesCounter, CodesFindProductsByBarcodeBeforeSkuAndUnknownCodesBecomeLinesToName) {
  const std::string a = item({{"name", "Biscuit"}, {"price", 10}, {"barcode", "8901234567890"}});
  item({{"name", "Cake"}, {"price", 30}, {"sku", "8901234567890"}});
  const Json empty = {{"lines", Json::array()}};
  // The spaces around the code are trimmed before the search. Biscuit has it as its barcode and
  // Cake as its SKU, and the barcode wins.
  const Json hit = page.ok("addToBill", {empty, {{"code", " 8901234567890 "}, {"from", "typed"}}});
  EXPECT_EQ(hit["productId"], a);
  EXPECT_EQ(hit["flash"]["key"], "sl_flash_added");
  EXPECT_EQ(hit["lookup"], nullptr);

  // A typed code that nobody knows still makes a line, at price 0 and named after its last six
  // characters. "lookup" hands the code back as one that needs a name.
  const Json typed = page.ok("addToBill", {empty, {{"code", "12345678"}, {"from", "typed"}}});
  EXPECT_EQ(typed["bill"]["lines"][0]["name"], "Item 345678");
  EXPECT_EQ(typed["bill"]["lines"][0]["price"], 0);
  EXPECT_EQ(typed["lookup"], "12345678");
  // Sending the same code again with a name renames the waiting line. A second line here would
  // charge the buyer twice.
  const Json named = page.ok("addToBill", {typed["bill"], {{"code", "12345678"}, {"name", "Choco bar"}}});
  ASSERT_EQ(named["bill"]["lines"].size(), 1u);
  EXPECT_EQ(named["bill"]["lines"][0]["name"], "Choco bar");

  // A camera may misread, so an unknown code from it adds nothing and only reports an error.
  const Json camera = page.ok("addToBill", {empty, {{"code", "12345678"}, {"from", "camera"}}});
  EXPECT_EQ(camera["bill"]["lines"].size(), 0u);
  EXPECT_TRUE(camera["error"].get<bool>());
  EXPECT_EQ(camera["flash"]["key"], "sl_flash_not_found");
}

TEST_F(SalesCounter, TheCodeBoxSaysWhatEnterWouldDoByTheSameIndexTheBillUses) {
  const std::string biscuit = item({{"name", "Biscuit"}, {"price", 10}, {"barcode", "8901234567890"}});
  item({{"name", "Cake"}, {"price", 30}, {"sku", "8901234567890"}});
  const std::string rusk = item({{"name", "Rusk"}, {"price", 25}, {"sku", "RSK-1"}});
  item({{"name", "Haircut"}, {"kind", "service"}, {"price", 100}, {"barcode", "8900000000017"}});
  struct Case {
    const char* typed;
    Json productId;  // null: not in the index
    const char* button;
  };
  // Button and product are separate answers: blank text matches nothing and yet keeps "add", while
  // unknown text turns the button to "newItem".
  const Case cases[] = {
      {"8901234567890", biscuit, "add"},      // a barcode wins over the same text as another's SKU
      {"  8901234567890 ", biscuit, "add"},   // as a scanner's padding leaves it
      {"RSK-1", rusk, "add"},                 // an SKU that is no barcode
      {"890123456789", nullptr, "newItem"},   // one digit short is another code
      {"8900000000017", nullptr, "newItem"},  // a service is not sold by code
      {"rsk-1", nullptr, "newItem"},          // codes match exactly
      {"", nullptr, "add"},                   // nothing typed yet
      {"   ", nullptr, "add"},
  };
  const Json empty = {{"lines", Json::array()}};
  for (const Case& c : cases) {
    const Json match = page.ok("matchCode", {c.typed});
    EXPECT_EQ(match["productId"], c.productId) << c.typed;
    EXPECT_EQ(match["matched"], !c.productId.is_null()) << c.typed;
    EXPECT_EQ(match["button"], c.button) << c.typed;
    EXPECT_EQ(match["name"], c.productId.is_null() ? Json(nullptr) : product(c.productId.get<std::string>())["name"]);
    // What the box says is what Enter then does.
    if (trimText(c.typed).empty()) continue;
    // Starts from the empty bill each time, so no line from an earlier case can affect the result.
    const Json added = page.ok("addToBill", {empty, {{"code", c.typed}, {"from", "typed"}}});
    EXPECT_EQ(added["productId"], c.productId) << c.typed;
  }
}

TEST_F(SalesCounter, ItemTilesListEveryStockedProductWithItsMarginInRupees) {
  item({{"name", "tea 250g"}, {"price", 120}, {"cost", 90.5}, {"stock", 7}});
  item({{"name", "Atta 5kg"}, {"price", 240}, {"unit", "kg"}, {"unitPrecision", 3}, {"stock", 2.5}});
  item({{"name", "Below cost"}, {"price", 40}, {"cost", 45}});
  item({{"name", "Haircut"}, {"kind", "service"}, {"price", 100}});
  const std::string old = item({{"name", "Old stock"}, {"price", 5}});
  // Archiving takes the item off the tiles. With the service left out as well, 3 of the 5 items
  // remain.
  page.ok("updateProduct", {old, {{"status", "archived"}}});

  const Json tiles = page.ok("counterProducts")["rows"];
  ASSERT_EQ(tiles.size(), 3u) << tiles;
  EXPECT_EQ(tiles[0]["name"], "Atta 5kg");  // A to Z, ignoring case
  EXPECT_EQ(tiles[0]["margin"], nullptr) << "without a cost the margin is not known";
  EXPECT_EQ(tiles[0]["stockText"], "2.5 KG");
  // Margin is price less cost and may be negative: 40 − 45 = −5. Paise are written only when there
  // are some, as in ₹29.50 against ₹120.
  EXPECT_EQ(tiles[1]["marginText"], "-₹5");
  EXPECT_EQ(tiles[2]["name"], "tea 250g");
  EXPECT_EQ(tiles[2]["margin"], 29.5);
  EXPECT_EQ(tiles[2]["marginText"], "₹29.50");
  EXPECT_EQ(tiles[2]["priceText"], "₹120");
  EXPECT_EQ(tiles[2]["stock"], 7);

  // A shop with more goods than a screenful sees them all as it asks for more.
  for (int i = 0; i < 205; ++i) item({{"name", "Item " + std::to_string(i)}, {"price", 1}});
  // Without an argument the answer stops at 200 rows, but the total still counts all 3 + 205 =
  // 208. Asking for 400 gives just the 208 there are.
  const Json first = page.ok("counterProducts");
  EXPECT_EQ(first["rows"].size(), 200u);
  EXPECT_EQ(first["total"], 208);
  EXPECT_EQ(page.ok("counterProducts", {400})["rows"].size(), 208u);
}

TEST_F(SalesCounter, PriceSuggestionLeavesOutTheCodeBeingPriced) {
  item({{"name", "A"}, {"price", 62.5}, {"cost", 50}});  // 20 % margin
  item({{"name", "B"}, {"price", 100}, {"cost", 70}});   // 30 %
  // Margins are shares of the price: 12.5 of 62.5 and 30 of 100. The result agrees with the
  // average cost of 60 at the average margin of 25 %, as 60 / 0.75 = 80.
  EXPECT_EQ(page.ok("suggestPrice"), 80);
  item({{"name", "C"}, {"price", 1000}, {"cost", 900}, {"barcode", "999"}});
  EXPECT_NE(page.ok("suggestPrice"), 80);
  // Leaving out the item with this barcode brings back the earlier answer, so a product's own
  // price does not steer its suggestion.
  EXPECT_EQ(page.ok("suggestPrice", {"999"}), 80);
}

TEST_F(SalesCounter, LinksForUpiAndWhatsApp) {
  // Names are escaped because a bare & would end the pn value early. An amount is added only above
  // zero, with two decimals. For WhatsApp only a plain ten-digit number gains 91, so the one with
  // a leading 0 stays as it is.
  const struct {
    const char* op;
    Json args;
    Json want;
  } cases[] = {
      {"upiLink", {"shop@okaxis", "Sharma & Sons"}, "upi://pay?pa=shop%40okaxis&pn=Sharma%20%26%20Sons&cu=INR"},
      {"upiLink", {"shop@okaxis", "Shop", 99.5}, "upi://pay?pa=shop%40okaxis&pn=Shop&cu=INR&am=99.50"},
      {"upiLink", {"shop@okaxis", "Shop", 0}, "upi://pay?pa=shop%40okaxis&pn=Shop&cu=INR"},
      {"upiLink", {"  ", "Shop", 10}, nullptr},  // no UPI id: no address at all
      {"waLink", {"+91 98765 43210", "Hi"}, "https://wa.me/919876543210?text=Hi"},
      {"waLink", {"9876543210", "Hi"}, "https://wa.me/919876543210?text=Hi"},
      {"waLink", {"09876543210", "Hi"}, "https://wa.me/09876543210?text=Hi"},
      {"waLink", {"", "a b"}, "https://wa.me/?text=a%20b"},
  };
  for (const auto& c : cases) EXPECT_EQ(page.ok(c.op, c.args), c.want) << c.op << " " << c.args;

  // The fixture's profile has no UPI id, so both views give null until one is set.
  EXPECT_EQ(page.ok("salesView")["upiLink"], nullptr);
  EXPECT_EQ(page.ok("counterUpiLink"), nullptr);
  store.setState({{"business", Field::of(Json{{"name", "Sharma Traders"}, {"upiId", "sharma@okaxis"}})}});
  EXPECT_EQ(page.ok("salesView")["upiLink"], "upi://pay?pa=sharma%40okaxis&pn=Sharma%20Traders&cu=INR");
  EXPECT_EQ(page.ok("counterUpiLink", {236}), "upi://pay?pa=sharma%40okaxis&pn=Sharma%20Traders&cu=INR&am=236.00");
}

TEST_F(SalesCounter, BalancesCountPaymentsButNotBouncedCheques) {
  // What is owed is the amount less returns and good payments, and never below zero: 500 − 100 −
  // 150 = 250, while 150 paid on 100 gives 0. A bounced cheque counts as nothing paid.
  const struct {
    Json sale;
    double balance;
  } cases[] = {
      {{{"amount", 500}, {"mode", "cash"}}, 0},
      {{{"amount", 500}, {"mode", "credit"}}, 500},
      {{{"amount", 500}, {"mode", "credit"}, {"collected", true}}, 0},
      {{{"amount", 500}, {"mode", "credit"}, {"returned", 100}, {"payments", {{{"amount", 150}}}}}, 250},
      {{{"amount", 500}, {"mode", "credit"}, {"payments", {{{"amount", 150}, {"cheque", {{"status", "bounced"}}}}}}}, 500},
      {{{"amount", 100}, {"mode", "credit"}, {"payments", {{{"amount", 150}}}}}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(page.ok("saleBalance", {c.sale}), c.balance) << c.sale;
  EXPECT_EQ(page.ok("paidAmt", {{{"amount", 40}, {"cheque", {{"status", "bounced"}}}}}), 0);
}

TEST_F(SalesCounter, ScanAndSellOpensByItselfOnlyForAShopWithABarcodedStockedProduct) {
  // Asks again at each use, because the answers must follow the items and the profile as they
  // change.
  const auto view = [&] { return page.ok("salesView"); };
  item({{"name", "Haircut"}, {"kind", "service"}, {"price", 100}, {"barcode", "8900000000017"}});
  item({{"name", "Loose sugar"}, {"price", 45}, {"barcode", "   "}});
  EXPECT_TRUE(view()["sellsProducts"].get<bool>());
  EXPECT_FALSE(view()["opensScanByItself"].get<bool>()) << "a service's barcode and a blank one do not count";
  item({{"name", "Soap"}, {"price", 40}, {"barcode", "8901000000028"}});
  EXPECT_TRUE(view()["opensScanByItself"].get<bool>());
  // The soap and its barcode are still there, but a shop that sells services only has neither
  // products to sell nor a scanner to open.
  store.setState({{"business", Field::of(Json{{"name", "Salon"}, {"sells", "services"}})}});
  EXPECT_FALSE(view()["sellsProducts"].get<bool>());
  EXPECT_FALSE(view()["opensScanByItself"].get<bool>());
}

}  // namespace
}  // namespace brisko
