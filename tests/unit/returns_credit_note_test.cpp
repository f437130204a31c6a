// Sales returns through the registry, as the return dialog calls them: the
// dialog's lines and figures, saving a credit note with its stock, balance,
// refund and activity-log effects, deleting it, and the notes list.
#include <gtest/gtest.h>

#include "billing/party/ledger.hpp"
#include "billing/sales.hpp"
#include "core/records.hpp"
#include "open_business.hpp"

namespace brisko {
namespace {

// Runs each return test on a freshly opened business with items whose expected stocks imply 10 in
// hand unless a test sets another figure. A test adds an item, sells it with sell(), builds a
// request with request(), then either quotes it or saves it with returned(). The effects are read
// back from the store by id, so a test checks the saved records and not only the answer. All calls
// share one store and one page, so the order of sales, returns and deletions within a test decides
// the figures.
struct Returns : PageOnOpenBusiness {
  Returns() : PageOnOpenBusiness(23) {
    store.setState({{"business", Field::of(Json{{"name", "Sharma Traders"}, {"gstStatus", "registered"}})}});
  }
  std::string item(Json fields) { return addItem(std::move(fields)); }
  Json product(const std::string& id) const { return record("products", id); }
  Json sale(const std::string& id) const { return record("sales", id); }
  Json note(const std::string& id) const { return record("creditNotes", id); }
  // A counter sale of `qty` of one item at its price, saved as the counter saves it.
  std::string sell(const std::string& itemId, double qty, Json extra = Json::object()) {
    // Price, name and cost come from the saved item, so the sale line can't drift from what the
    // item really holds.
    const Json p = product(itemId);
    Json s = {{"customer", "Ravi Kumar"},
              {"custPhone", "9876543210"},
              {"lines",
               {{{"productId", itemId},
                 {"name", p["name"]},
                 {"qty", qty},
                 {"price", p["price"]},
                 {"cost", p.value("cost", 0)}}}},
              {"amount", qty * p["price"].get<double>()},
              {"mode", "cash"}};
    // Applied last, so a test's fields win. A key in `extra` replaces the whole value: passing
    // "lines" drops the default line, while "amount" stays qty x price unless it is passed too.
    s.update(extra);
    return addSale(store, s);
  }
  Json request(const std::string& saleId, Json lines, Json extra = Json::object()) {
    // Goods go back into stock unless `extra` says otherwise, since it is merged over these
    // fields.
    Json r = {{"saleId", saleId}, {"lines", std::move(lines)}, {"restock", true}};
    r.update(extra);
    return r;
  }
  // Answers the new note's id, or "" when nothing of the request could be returned and no note was
  // saved.
  std::string returned(const Json& req) { return page.ok("addCreditNote", {req}).get<std::string>(); }
  // The activity log keeps its newest entry first, so this must be read straight after the action
  // under test. It needs at least one entry.
  std::string newestSummary() const { return textField(*(*store.getState().list("auditLogs"))[0], "summary"); }
};

TEST_F(Returns, ReturningAllOfAHalfPaidSaleTakesTheOpenHalfOffTheUdharAndRefundsThePaidHalf) {
  // The price of 1000 includes the 18 % GST, so the rate before tax is 1000 / 1.18 = 847.46.
  const std::string fan = item({{"name", "Fan"}, {"price", 1000}, {"cost", 700}, {"gstRate", 18}});
  const std::string id =
      sell(fan, 1,
           {{"mode", "credit"},
            {"payments", {{{"id", "pay_1"}, {"date", "2025-06-10"}, {"amount", 500}, {"mode", "cash"}}}}});
  // 1000 sold less the 500 already paid. Everything below depends on this split, so the test stops
  // here if it is wrong.
  ASSERT_EQ(saleBalance(*findById(store.getState().list("sales"), id)), 500);

  const Json view = page.ok("returnView", {{{"saleId", id}}});
  EXPECT_EQ(view["customer"], "Ravi Kumar");
  EXPECT_EQ(view["openBalance"], 500);
  EXPECT_EQ(view["lines"][0]["canReturn"], 1);
  // The GST inside the counter price is filed as it was sold, and the return is worth the price.
  EXPECT_EQ(view["lines"][0]["gstRate"], 18);
  EXPECT_EQ(view["lines"][0]["rate"], 847.46);

  const Json req = request(id, {{{"index", 0}, {"qty", 1}}}, {{"refundMode", "upi"}});
  const Json quote = page.ok("quoteReturn", {req});
  EXPECT_EQ(quote["value"], 1000);
  // The return is set against the open balance first: of 1000, 500 clears the udhar, and only the
  // remaining 500 is money to hand back.
  EXPECT_EQ(quote["offUdhar"], 500);
  EXPECT_EQ(quote["payBack"], 500);
  EXPECT_EQ(quote["overLimit"], false);

  // The saved note must carry the same figures as the quote made from the same request.
  const Json n = note(returned(req));
  EXPECT_EQ(n["no"], "CN-0001");
  EXPECT_EQ(n["total"], 1000);
  EXPECT_EQ(n["refund"], 500);
  EXPECT_EQ(n["refundMode"], "upi");
  EXPECT_EQ(n["cost"], 700);
  EXPECT_EQ(n["taxType"], "cgst-sgst");
  EXPECT_EQ(n["custPhone"], "9876543210");
  EXPECT_EQ(n["date"], "2025-06-15");
  EXPECT_EQ(sale(id)["returned"], 1000);
  EXPECT_EQ(saleBalance(*findById(store.getState().list("sales"), id)), 0);
  // One of 10 was sold and came back.
  EXPECT_EQ(product(fan)["stock"], 10);
  EXPECT_EQ(newestSummary(), "Credit note CN-0001 of ₹1,000 for Ravi Kumar, ₹500 refunded");
}

TEST_F(Returns, ABackedOutGstRateStillTotalsThePricePaid) {
  // 100 with 18 % inside is 84.75 + 2 x 7.63 = 100.01 at the nearest paisa; 84.74 gives 100.
  // Several pieces at a paisa-rounded rate may still miss by a few paise (7 x 99.99 at 5 %).
  const struct {
    // `rate` is the expected price before tax, and `value` the expected worth of returning all
    // `qty` pieces. For the last row, 99.99 / 1.05 gives 95.23; 7 of them make 666.61, plus 2 x
    // 16.67 tax is 699.95, against 699.93 paid.
    double price, gst, qty, rate, value;
  } cases[] = {{100, 18, 1, 84.74, 100},
               {1000, 18, 1, 847.46, 1000},
               {118, 18, 3, 100, 354},
               {50, 0, 2, 50, 100},
               {99.99, 5, 7, 95.23, 699.95}};
  for (const auto& c : cases) {
    // The price in the name gives every case an item of its own.
    const std::string it = item({{"name", "Item " + std::to_string(c.price)}, {"price", c.price}, {"gstRate", c.gst}});
    const std::string id = sell(it, c.qty);
    const Json view = page.ok("returnView", {{{"saleId", id}}});
    EXPECT_EQ(view["lines"][0]["rate"], c.rate) << c.price;
    // The whole quantity is quoted, so the value can be held against the full price paid. Nothing
    // is saved here.
    const Json quote = page.ok("quoteReturn", {request(id, {{{"index", 0}, {"qty", c.qty}}})});
    EXPECT_EQ(quote["value"], c.value) << c.price;
  }
}

TEST_F(Returns, ReturningTwiceNeverTakesBackMoreThanWasSold) {
  const struct {
    const char* name;
    const char* unit;
    // Quantities asked for in the two returns, as numbers or as typed text. Each case sells 5.
    Json first, second;
    // What the second note may hold after the first; 0 means that no second note is saved. In the
    // last case 1.5 pcs counts as 1, which leaves 4, and 4.5 then counts as 4. That is why it
    // isn't over the limit: the fraction is dropped before the comparison.
    double takenSecond;
    bool overSecond;
  } cases[] = {
      {"all, then more", "pcs", 5, 1, 0, true},
      {"part, then the rest", "pcs", 2, 3, 3, false},
      {"part, then too much", "pcs", 2, 4, 3, true},
      {"typed text", "kg", "1.5", "3.5 kg", 3.5, false},
      {"half pieces are whole", "pcs", "1.5", 4.5, 4, false},
  };
  for (const auto& c : cases) {
    const std::string soap = item({{"name", std::string("Soap ") + c.name}, {"price", 40}, {"unit", c.unit}});
    const std::string id = sell(soap, 5);
    returned(request(id, {{{"index", 0}, {"qty", c.first}}}));
    const Json req = request(id, {{{"index", 0}, {"qty", c.second}}});
    // Quoted after the first note is saved and before the second, so it must already allow for the
    // first.
    const Json quote = page.ok("quoteReturn", {req});
    EXPECT_EQ(quote["overLimit"], c.overSecond) << c.name;
    const std::string second = returned(req);
    // With nothing left the save doesn't fail: it answers an empty id, and the quote has no lines.
    if (c.takenSecond == 0) {
      EXPECT_EQ(second, "") << c.name;
      EXPECT_EQ(quote["lines"], Json::array()) << c.name;
    } else {
      EXPECT_EQ(note(second)["items"][0]["qty"], c.takenSecond) << c.name;
    }
    EXPECT_EQ(product(soap)["stock"], 10) << c.name;  // every piece sold came back once
    // 5 x 40 in every case, however the two returns split it or how much was asked for beyond it.
    EXPECT_EQ(sale(id)["returned"], 200) << c.name;
    EXPECT_EQ(page.ok("returnView", {{{"saleId", id}}})["lines"][0]["canReturn"], 0) << c.name;
  }
}

TEST_F(Returns, TheSameLineAskedTwiceInOneReturnSharesItsLimit) {
  const std::string rice = item({{"name", "Rice"}, {"price", 60}});
  const std::string id = sell(rice, 3);
  // Of 3 sold, the first entry takes 2 and leaves 1 for the second entry of the same line. Index 7
  // is no line of the sale and is dropped.
  const Json req = request(id, {{{"index", 0}, {"qty", 2}}, {{"index", 0}, {"qty", 2}}, {{"index", 7}, {"qty", 1}}});
  const Json quote = page.ok("quoteReturn", {req});
  EXPECT_EQ(quote["lines"], Json::parse(R"([{"index":0,"qty":2},{"index":0,"qty":1}])"));
  EXPECT_EQ(quote["overLimit"], true);
  // The 3 pieces accepted at 60 each, not the 4 asked for.
  EXPECT_EQ(quote["value"], 180);
}

TEST_F(Returns, RestockedGoodsGoBackIntoTheirBatchAndComeOutOfItAgainOnDelete) {
  // All 8 pieces are then tagged, 4 to each batch, so a movement in the wrong batch shows up in
  // the figures.
  const std::string syrup = item({{"name", "Syrup"}, {"price", 60}, {"stock", 8}, {"batchTrack", true}});
  page.ok("tagBatch", {syrup, "A", "", 4});
  page.ok("tagBatch", {syrup, "B", "", 4});
  // The batch is named on the sale line. The return request never names one, so the note can only
  // learn it from here.
  const Json lines = {{{"productId", syrup}, {"name", "Syrup"}, {"qty", 3}, {"price", 60}, {"batch", "B"}}};
  const std::string id = sell(syrup, 3, {{"lines", lines}});
  // Answers -1 for a batch that isn't there, which keeps a missing batch apart from one that is
  // empty.
  auto batchQty = [&](const char* no) {
    // Kept in a variable because product() returns by value: looping straight over a member of the
    // temporary would leave the loop with a dangling reference.
    const Json p = product(syrup);
    for (const auto& b : p["batches"])
      if (b["no"] == no) return b["qty"].get<double>();
    return -1.0;
  };
  // 4 less the 3 sold. The return of 2 then makes it 3, and deleting the note brings it back to 1.
  ASSERT_EQ(batchQty("B"), 1);

  const std::string cn = returned(request(id, {{{"index", 0}, {"qty", 2}}}));
  EXPECT_EQ(note(cn)["items"][0]["batch"], "B");
  EXPECT_EQ(batchQty("B"), 3);
  EXPECT_EQ(batchQty("A"), 4);
  // New movements are added at the end of stockLog, the other way round from the activity log.
  const Json back = product(syrup)["stockLog"].back();
  EXPECT_EQ(back["reason"], "return");
  EXPECT_EQ(back["note"], "Return CN-0001 · Batch B");  // the movement rule names the batch
  EXPECT_EQ(back["delta"], 2);

  EXPECT_EQ(page.ok("deleteCreditNote", {cn}), true);
  EXPECT_EQ(batchQty("B"), 1);
  EXPECT_EQ(product(syrup)["stock"], 5);
  const Json out = product(syrup)["stockLog"].back();
  EXPECT_EQ(out["reason"], "adjust");
  EXPECT_EQ(out["note"], "Credit note CN-0001 deleted · Batch B");
  EXPECT_EQ(out["delta"], -2);
  // The field stays on the sale as 0 after the deletion; a sale that never had a return has no
  // such field.
  EXPECT_EQ(sale(id)["returned"], 0);
  EXPECT_EQ(note(cn), nullptr);
  EXPECT_EQ(newestSummary(), "Deleted credit note CN-0001 of ₹120 (Ravi Kumar)");
  // Deleting a note that is already gone answers false and isn't a failure.
  EXPECT_EQ(page.ok("deleteCreditNote", {cn}), false);
}

TEST_F(Returns, DamagedGoodsLeftOutOfStockCostNothingAndStayOutOnDelete) {
  const std::string jar = item({{"name", "Jar"}, {"price", 200}, {"cost", 120}});
  const std::string id = sell(jar, 2);
  const std::string cn =
      returned(request(id, {{{"index", 0}, {"qty", 1}}}, {{"restock", false}, {"reason", "Broken lid"}}));
  // The cost on a note is that of goods taken back into stock, so it is 0 here although the jar
  // cost 120.
  EXPECT_EQ(note(cn)["cost"], 0);
  EXPECT_EQ(note(cn)["restock"], false);
  EXPECT_EQ(note(cn)["refund"], 200);  // a cash sale has nothing open
  EXPECT_EQ(product(jar)["stock"], 8);
  page.ok("deleteCreditNote", {cn});
  // The note put nothing into stock, so deleting it must take nothing out: 10 less the 2 sold,
  // before and after.
  EXPECT_EQ(product(jar)["stock"], 8);
}

TEST_F(Returns, ASaleWithAReturnIsNotDeletedUntilItsNoteIs) {
  const std::string pen = item({{"name", "Pen"}, {"price", 10}});
  const std::string id = sell(pen, 4);
  const std::string cn = returned(request(id, {{{"index", 0}, {"qty", 1}}}));
  // Deleting the sale puts all 4 pieces back. With the note still there, the returned piece would
  // be counted twice.
  auto refused = page.call("deleteSale", {id});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().key, "sl_err_delete_returned");
  page.ok("deleteCreditNote", {cn});
  EXPECT_EQ(page.ok("deleteSale", {id}), true);
  // 10 - 4 sold + 1 returned - 1 when the note is deleted + 4 when the sale is deleted.
  EXPECT_EQ(product(pen)["stock"], 10);
}

TEST_F(Returns, NothingReturnableOrABadRequestSavesNothing) {
  const std::string pen = item({{"name", "Pen"}, {"price", 10}});
  const std::string id = sell(pen, 4);
  // An unknown sale, no lines, a quantity that is no number and an index that isn't whole all
  // answer an empty id instead of a failure.
  for (const Json& req : {request("sale_gone", {{{"index", 0}, {"qty", 1}}}), request(id, Json::array()),
                          request(id, {{{"index", 0}, {"qty", "abc"}}}), request(id, {{{"index", 0.5}, {"qty", 1}}})})
    EXPECT_EQ(returned(req), "") << req;
  // These requests have a returnable line, so only the extra field can be the cause of the
  // refusal. The first date is one day after the business's today, 2025-06-15.
  const struct {
    Json extra;
    const char* key;
  } refusals[] = {{{{"date", "2025-06-16"}}, "rt_err_date"},
                  {{{"date", "15-06-2025"}}, "rt_err_date"},
                  {{{"refundMode", "gold"}}, "rt_err_refund_mode"},
                  {{{"reason", std::string(201, 'x')}}, "rt_err_reason"}};
  for (const auto& r : refusals) {
    auto answer = page.call("addCreditNote", {request(id, {{{"index", 0}, {"qty", 1}}}, r.extra)});
    ASSERT_FALSE(answer.ok()) << r.extra;
    EXPECT_EQ(answer.failure().key, r.key) << r.extra;
  }
  EXPECT_EQ(store.getState().list("creditNotes")->size(), 0u);
  EXPECT_EQ(product(pen)["stock"], 6);
  EXPECT_EQ(sale(id).contains("returned"), false);
  // Opening the dialog for a missing sale is refused, unlike saving a return for it, which answers
  // an empty id.
  EXPECT_EQ(page.call("returnView", {{{"saleId", "sale_gone"}}}).failure().key, "rt_err_gone");
}

TEST_F(Returns, AnInvoicesItemsComeBackByPackWithItsTaxTypeAndBuyer) {
  const std::string pens = item({{"name", "Pens"}, {"price", 20}, {"cost", 12}, {"stock", 100}});
  // The sale has no lines of its own; its items are on the invoice, and the two records point at
  // each other by id.
  const std::string saleId = addSale(
      store,
      {{"customer", "Gupta Stores"}, {"invoiceId", "inv_1"}, {"mode", "credit"}, {"amount", 1062}, {"godownId", ""}});
  const Json invoice = {{"id", "inv_1"},
                        {"no", "INV-0004"},
                        {"date", "2025-06-01"},
                        {"billTo", "Gupta Stores"},
                        {"billPhone", "9000000001"},
                        {"billGstin", "27ABCDE1234F1Z5"},
                        {"taxType", "igst"},
                        {"saleId", saleId},
                        {"items",
                         {{{"name", "Pens"},
                           {"productId", pens},
                           {"qty", 4},
                           {"packSize", 12},
                           {"rate", 225},
                           {"discount", 100},
                           {"gstRate", 18}},
                          {{"name", "Pens (free, 10+1)"},
                           {"productId", pens},
                           {"qty", 4},
                           {"rate", 0},
                           {"gstRate", 18},
                           {"free", true},
                           {"scheme", true}}}}};
  // Put straight into the store, so no stock moves and the pens stay at 100 until the return.
  store.setState({{"invoices", Field::of(makeList({makeRecord(invoice)}))}});

  const Json view = page.ok("returnView", {{{"invoiceId", "inv_1"}}});
  EXPECT_EQ(view["title"]["invoiceNo"], "INV-0004");
  EXPECT_EQ(view["taxType"], "igst");
  EXPECT_EQ(view["lines"][0]["packSize"], 12);
  EXPECT_EQ(view["lines"][1]["free"], true);

  // Written out because request() would name a sale, and this return is asked for by its invoice.
  const std::string cn = returned(
      {{"invoiceId", "inv_1"}, {"lines", {{{"index", 0}, {"qty", 1}}, {{"index", 1}, {"qty", 1}}}}, {"restock", true}});
  const Json n = note(cn);
  EXPECT_EQ(n["customer"], "Gupta Stores");
  EXPECT_EQ(n["custGstin"], "27ABCDE1234F1Z5");
  EXPECT_EQ(n["items"][0]["discount"], 25);  // a quarter of the line came back
  EXPECT_EQ(n["total"], 236);                // (225 - 25) + 18 % IGST; the free line is worth nothing
  EXPECT_EQ(n["cost"], 12 * 13);             // 12 pieces of the pack and the one free piece, at the item's cost
  // 100 plus one pack of 12 plus one free piece.
  EXPECT_EQ(product(pens)["stock"], 113);
  EXPECT_EQ(sale(saleId)["returned"], 236);
  // Asked by the sale the invoice made, the return is against the same invoice items.
  EXPECT_EQ(page.ok("returnView", {{{"saleId", saleId}}})["lines"][0]["canReturn"], 3);

  const Json list = page.ok("creditNotesView");
  // A note against an invoice names its number and date; one against a counter sale has an empty
  // object here.
  EXPECT_EQ(list[0]["against"], Json::parse(R"({"invoiceNo":"INV-0004","invoiceDate":"2025-06-01"})"));
  EXPECT_EQ(list[0]["itemCount"], 2);
  EXPECT_EQ(list[0].contains("refundMode"), false);  // all of it came off the udhar
}

TEST_F(Returns, TheNotesListIsNewestFirstWithWhatEachWasAgainst) {
  const std::string tea = item({{"name", "Tea"}, {"price", 150}});
  const std::string id = sell(tea, 3);
  // Only this first note has a refund mode and a reason, which shows that each row carries its own
  // note's fields.
  returned(request(id, {{{"index", 0}, {"qty", 1}}}, {{"refundMode", "cheque"}, {"reason", "Wrong pack"}}));
  returned(request(id, {{{"index", 0}, {"qty", 1}}}));
  const Json list = page.ok("creditNotesView");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["no"], "CN-0002");
  EXPECT_EQ(list[1]["no"], "CN-0001");
  EXPECT_EQ(list[1]["refundMode"], "cheque");
  EXPECT_EQ(list[1]["reason"], "Wrong pack");
  EXPECT_EQ(list[1]["against"], Json::object());
  EXPECT_EQ(list[0]["party"], "Ravi Kumar");
  EXPECT_EQ(list[0]["total"], 150);
}

TEST_F(Returns, TheNumberOfADeletedNewestNoteIsNotGivenAgain) {
  const std::string tea = item({{"name", "Tea"}, {"price", 150}});
  const std::string id = sell(tea, 3);
  returned(request(id, {{{"index", 0}, {"qty", 1}}}));
  // The newest note is the one deleted: CN-0001 is then the highest left, so counting on from the
  // saved notes would give CN-0002 again.
  const std::string second = returned(request(id, {{{"index", 0}, {"qty", 1}}}));
  ASSERT_EQ(note(second)["no"], "CN-0002");
  page.ok("deleteCreditNote", {second});
  // A printed CN-0002 may be with the buyer already: the next note is CN-0003.
  EXPECT_EQ(note(returned(request(id, {{{"index", 0}, {"qty", 1}}})))["no"], "CN-0003");
}

TEST_F(Returns, UndoingAReturnFromTheActivityLogDeletesItsNote) {
  const std::string tea = item({{"name", "Tea"}, {"price", 150}});
  const std::string id = sell(tea, 2);
  const std::string cn = returned(request(id, {{{"index", 0}, {"qty", 2}}}));
  // Taken right after the return, while its entry is still the newest.
  const std::string entryId = textField(*(*store.getState().list("auditLogs"))[0], "id");
  EXPECT_EQ(page.ok("undoCheck", {entryId})["ok"], true);
  page.ok("undoActivity", {entryId});
  EXPECT_EQ(note(cn), nullptr);
  // Undoing takes the 2 returned pieces out of stock again, just as deleting the note does.
  EXPECT_EQ(product(tea)["stock"], 8);
  EXPECT_EQ(sale(id)["returned"], 0);
}

}  // namespace
}  // namespace brisko
