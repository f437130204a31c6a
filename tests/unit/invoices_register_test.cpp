// The invoices register through the registry, as the invoice form and the
// register's row actions call it: saving with its number, sale, stock,
// payment and batches; the tax split the states decide; deleting as
// paperwork or with the sale; the portals' numbers; converting a sale.
#include <gtest/gtest.h>

#include "billing/party/ledger.hpp"
#include "billing/sales.hpp"
#include "billing/tax.hpp"
#include "core/records.hpp"
#include "open_business.hpp"

namespace brisko {
namespace {

// The first two digits of a GSTIN are its state code, 27 here and 29 below. The tax split cases
// rest on the two being different states.
constexpr const char* kMaharashtraGstin = "27AAPFU0939F1ZV";
constexpr const char* kKarnatakaGstin = "29AAACR5055K1ZK";

// Every test calls operations by name through page, as the app's screens do, and then reads what
// they left behind in store. The constructor sets the business first, so a test begins as a
// registered trader in state 27 unless it calls business() again.
struct Invoices : PageOnOpenBusiness {
  Invoices() : PageOnOpenBusiness(31) { business(Json::object()); }
  // Replaces the whole business record instead of patching it: the defaults come first and extra
  // wins over them. A second call with an empty object therefore undoes an earlier change of
  // gstStatus, which the conversion test relies on.
  void business(const Json& extra) {
    Json b = {{"name", "Sharma Traders"}, {"gstin", kMaharashtraGstin}, {"gstStatus", "registered"}};
    b.update(extra);
    store.setState({{"business", Field::of(b)}});
  }
  // The 20 is the opening stock that the tests count from: an invoice for 5 leaves 15, and undoing
  // it brings back 20.
  std::string item(Json fields) { return addItem(std::move(fields), 20); }
  double stockOf(const std::string& id) const { return record("products", id)["stock"].get<double>(); }
  // One line of `qty` at `rate` before GST, to a buyer in Karnataka unless told.
  static Json invoice(Json lines, Json extra = Json::object()) {
    // A valid invoice with no billGstin and no placeOfSupply. Tests that care about the buyer's
    // state put one of them in through extra, which also overwrites members given here.
    Json inv = {{"date", "2025-06-14"}, {"billTo", "Ravi Kumar"}, {"billPhone", "9876543210"}, {"items", lines}};
    inv.update(extra);
    return inv;
  }
  static Json line(const std::string& productId, double qty, double rate, double gst = 18) {
    Json l = {{"name", "Ceiling fan"}, {"hsn", "8414"}, {"qty", qty}, {"rate", rate}, {"gstRate", gst}};
    // The member is left out, not stored empty, when there is no product. Such a typed line is
    // billed but moves no stock and draws no batch.
    if (!productId.empty()) l["productId"] = productId;
    return l;
  }
  // For calls that have to succeed; refusals are tested with page.call instead. A null payment and
  // an empty series stand for an invoice saved without either choice, which is numbered from
  // invoiceSeq.
  Json save(const Json& inv, Json payment = nullptr, const std::string& series = "") {
    return page.ok("addInvoice", {inv, payment, series});
  }
  size_t entries(std::string_view action) const {
    size_t n = 0;
    // The comparison adds 1 for a matching entry and 0 otherwise, so the sum is the number of
    // entries with exactly this action.
    for (const auto& e : *store.getState().list("auditLogs")) n += textField(*e, "action") == action;
    return n;
  }
  // Audit entries are kept newest first, so index 0 is the last thing done. The list must not be
  // empty when this is called.
  std::string newestSummary() const { return textField(*(*store.getState().list("auditLogs"))[0], "summary"); }
};

TEST_F(Invoices, APartPaidCreditInvoiceMakesOneSaleWhoseBalanceReachesTheKhata) {
  const std::string fan = item({{"name", "Ceiling fan"}, {"price", 1180}, {"cost", 700}});
  // The party has the same name and phone as the default invoice. Its id is not passed to
  // addInvoice, so the khata checked below is reached through the buyer's details alone.
  const std::string party =
      page.ok("crmAdd", {{{"name", "Ravi Kumar"}, {"phone", "9876543210"}}}).get<std::string>();
  // 10 fans at 1,000 + 18 % = 11,800; 5,000 received now by cheque.
  const Json stored = save(invoice({line(fan, 10, 1000)}),
                           {{"mode", "credit"},
                            {"paidNow", 5000},
                            {"paidMode", "cheque"},
                            {"cheque", {{"no", "123456"}, {"bank", "SBI"}, {"date", "2025-06-14"}}}});
  EXPECT_EQ(stored["no"], "INV-0001");
  // The Indian financial year runs from April to March, so June 2025 belongs to 2025-26.
  EXPECT_EQ(stored["fy"], "2025-26");
  EXPECT_EQ(stored["paidAmount"], 5000);

  const Json sale = record("sales", stored["saleId"]);
  // The sale carries the total with GST: 10 x 1,000 = 10,000, plus 18 % = 1,800, makes 11,800. Its
  // cost is 10 x 700 = 7,000, from the item's cost and not from the invoice line.
  EXPECT_EQ(sale["amount"], 11800);
  EXPECT_EQ(sale["tax"], 1800);
  EXPECT_EQ(sale["cost"], 7000);
  EXPECT_EQ(sale["mode"], "credit");
  EXPECT_EQ(sale["invoiceId"], stored["id"]);
  EXPECT_EQ(sale["note"], "Invoice INV-0001");
  ASSERT_EQ(sale["payments"].size(), 1u);
  EXPECT_EQ(sale["payments"][0]["amount"], 5000);
  EXPECT_EQ(sale["payments"][0]["date"], "2025-06-14");
  // The cheque reaches the cheque register as a pending cheque.
  EXPECT_EQ(sale["payments"][0]["cheque"]["no"], "123456");
  EXPECT_EQ(sale["payments"][0]["cheque"]["status"], "pending");
  // 11,800 less the 5,000 received leaves 6,800. The pending cheque already counts as received
  // here.
  EXPECT_EQ(saleBalance(*findById(store.getState().list("sales"), stored["saleId"].get<std::string>())), 6800);

  EXPECT_EQ(stockOf(fan), 10);
  const Json khata = page.ok("partyKhata", {party});
  EXPECT_EQ(khata["due"], 6800);
  EXPECT_EQ(khata["ledger"].back()["balance"], 6800);
  // The counter holds the next number to give out, so it stands at 2 once INV-0001 is taken.
  EXPECT_EQ(store.getState().value("invoiceSeq"), Json(2));
  // The activity text quotes the value before GST, 10,000, and not the 11,800 the buyer owes.
  EXPECT_EQ(newestSummary(), "Generated invoice INV-0001 for ₹10,000 (Ravi Kumar)");
}

TEST_F(Invoices, HowTheBillIsPaidDecidesTheSaleAndWhatIsLeftOnCredit) {
  const struct {
    const char* name;
    Json payment;
    const char* mode;
    size_t payments;
    double balance;
    // The amount expected on the stored invoice. Null means the invoice has no such member, which
    // is what a bill paid in full by cash or UPI gives; a bill wholly on credit stores 0.
    Json paidAmount;
  } cases[] = {
      {"paid cash", {{"mode", "cash"}}, "cash", 0, 0, nullptr},
      {"paid UPI", {{"mode", "upi"}}, "upi", 0, 0, nullptr},
      {"all on credit", {{"mode", "credit"}}, "credit", 0, 11800, 0},
      {"received more than the bill", {{"mode", "credit"}, {"paidNow", 20000}}, "credit", 1, 0, 11800},
      {"part paid, cash by default", {{"mode", "credit"}, {"paidNow", 1800}}, "credit", 1, 10000, 1800},
  };
  // Each bill is 10 x 1,000 plus 18 % = 11,800. The 20,000 received is cut to 11,800 and leaves
  // nothing due, while 1,800 leaves 10,000. Invoices pile up over the loop, so each sale is found
  // by its own id and not by its place.
  for (const auto& c : cases) {
    const Json stored = save(invoice({line("", 10, 1000)}), c.payment);
    const RecordPtr sale = findById(store.getState().list("sales"), stored["saleId"].get<std::string>());
    ASSERT_TRUE(sale) << c.name;
    EXPECT_EQ(textField(*sale, "mode"), c.mode) << c.name;
    const Value* payments = field(*sale, "payments");
    // A sale without part payments may lack the member altogether, and that counts as none.
    EXPECT_EQ(payments ? payments->size() : 0u, c.payments) << c.name;
    if (c.payments) {
      EXPECT_EQ(textField((*payments)[0], "mode"), "cash") << c.name;
    }
    EXPECT_EQ(saleBalance(*sale), c.balance) << c.name;
    EXPECT_EQ(stored.value("paidAmount", Json(nullptr)), c.paidAmount) << c.name;
  }
}

TEST_F(Invoices, TheStatesLockTheTaxSplitAndTheFormsChoiceStandsOnlyWithoutThem) {
  const struct {
    const char* name;
    Json extra;
    const char* taxType;
  } cases[] = {
      {"Karnataka buyer billed CGST+SGST", {{"billGstin", kKarnatakaGstin}, {"taxType", "cgst-sgst"}}, "igst"},
      {"Karnataka by place of supply", {{"placeOfSupply", "29"}, {"taxType", "cgst-sgst"}}, "igst"},
      {"Maharashtra buyer billed IGST", {{"billGstin", "27AAACR5055K1Z5"}, {"taxType", "igst"}}, "cgst-sgst"},
      {"place of supply over the GSTIN", {{"billGstin", kKarnatakaGstin}, {"placeOfSupply", "27"}}, "cgst-sgst"},
      {"no buyer state: the form decides", {{"taxType", "igst"}}, "igst"},
  };
  for (const auto& c : cases) {
    const Json stored = save(invoice({line("", 1, 1000)}, c.extra));
    EXPECT_EQ(stored["taxType"], c.taxType) << c.name;
    // The totals are worked out again from the stored invoice, so they follow the tax type that
    // was kept and not the one the form sent.
    const Json totals = toJson(invoiceTotals(*makeRecord(stored), false));
    // 18 % of 1,000 is 180. Between states it is all IGST; within one state CGST and SGST take 90
    // each, and the CGST half is checked.
    EXPECT_EQ(totals[std::string(c.taxType) == "igst" ? "igst" : "cgst"], std::string(c.taxType) == "igst" ? 180 : 90)
        << c.name;
  }
}

TEST_F(Invoices, ADevicesSeriesLetterNumbersFromItsOwnCounter) {
  // The main counter and the letters start at different numbers, so a number drawn from the wrong
  // counter shows at once.
  store.setState({{"invoiceSeq", Field::of(Json(12))}, {"invoiceSeqBy", Field::of(Json{{"B", 7}, {"C", 3}})}});
  EXPECT_EQ(save(invoice({line("", 1, 100)}), nullptr, "B")["no"], "INV-B0007");
  EXPECT_EQ(save(invoice({line("", 1, 100)}), nullptr, "B")["no"], "INV-B0008");
  // Two invoices moved B from 7 to 9. C must come through unchanged, because the counters of all
  // letters are stored together in one value.
  EXPECT_EQ(store.getState().value("invoiceSeqBy"), Json({{"B", 9}, {"C", 3}}));
  EXPECT_EQ(store.getState().value("invoiceSeq"), Json(12));  // the main device's next number stays
  EXPECT_EQ(save(invoice({line("", 1, 100)}))["no"], "INV-0012");
  EXPECT_EQ(store.getState().value("invoiceSeq"), Json(13));
}

TEST_F(Invoices, DeletingKeepsOrTakesTheSaleAsAsked) {
  const std::string fan = item({{"name", "Ceiling fan"}, {"price", 1180}});
  const Json kept = save(invoice({line(fan, 4, 1000)}), {{"mode", "credit"}});
  const Json gone = save(invoice({line(fan, 6, 1000)}), {{"mode", "cash"}});
  // 20 less 4 and less 6. This is the starting point for telling the two kinds of deletion apart.
  ASSERT_EQ(stockOf(fan), 10);

  // Invoice only: the paperwork goes, the sale becomes a counter sale again.
  EXPECT_EQ(page.ok("deleteInvoice", {kept["id"], false}), true);
  const Json sale = record("sales", kept["saleId"]);
  // This has to stop the test when the sale is missing: the two checks after it look for absent
  // members and would pass on a null record too.
  ASSERT_FALSE(sale.is_null());
  EXPECT_FALSE(sale.contains("invoiceId"));
  EXPECT_FALSE(sale.contains("note"));
  // The goods of the kept sale are still sold, so nothing returns to stock.
  EXPECT_EQ(stockOf(fan), 10);
  // As when it was generated, the amount is the one before GST: 4 x 1,000.
  EXPECT_EQ(newestSummary(), "Deleted invoice INV-0001 of ₹4,000 (Ravi Kumar)");

  // With its sale: the stock goes back on the shelf.
  EXPECT_EQ(page.ok("deleteInvoice", {gone["id"], true}), true);
  EXPECT_TRUE(record("sales", gone["saleId"]).is_null());
  // Only the 6 of the deleted sale come back, 10 + 6 = 16; the 4 of the kept sale stay out.
  EXPECT_EQ(stockOf(fan), 16);
  EXPECT_TRUE(store.getState().list("invoices")->empty());
  EXPECT_EQ(entries("invoice.delete"), 2u);
  EXPECT_EQ(page.ok("deleteInvoice", {gone["id"], true}), false);  // already gone
}

TEST_F(Invoices, DeletingWithTheSaleIsRefusedWhileGoodsCameBackAgainstIt) {
  const std::string fan = item({{"name", "Ceiling fan"}, {"price", 1180}});
  const Json stored = save(invoice({line(fan, 4, 1000)}), {{"mode", "cash"}});
  // One of the four fans comes back into stock. Deleting the sale afterwards would return all four
  // and count that one twice.
  page.ok("addCreditNote", {{{"invoiceId", stored["id"]}, {"lines", {{{"index", 0}, {"qty", 1}}}}, {"restock", true}}});
  auto answer = page.call("deleteInvoice", {stored["id"], true});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.failure().key, "sl_err_delete_returned");
  // A refusal must leave the invoice in place, not remove the paperwork and then stop at the sale.
  EXPECT_FALSE(record("invoices", stored["id"]).is_null());
}

TEST_F(Invoices, ConvertingASaleBillsWhatWasPaidAndLinksTheSale) {
  // The status matters at the moment the sale is added. It is set back to registered before the
  // sale is billed, so the draft has to follow the sale and not the business as it is now.
  business({{"gstStatus", "unregistered"}});  // its counter sales carry no GST
  const std::string fan = item({{"name", "Ceiling fan"}, {"price", 1180}, {"gstRate", 18}, {"hsn", "8414"}});
  const std::string soldId = addSale(store, {{"customer", "Walk-in"},
                                             {"lines", {{{"productId", fan}, {"name", "Ceiling fan"}, {"qty", 2},
                                                         {"price", 1180}}}},
                                             {"amount", 2360},
                                             {"mode", "cash"}});
  business(Json::object());
  ASSERT_EQ(page.ok("salesToInvoice")[0]["id"], soldId);
  const Json draft = page.ok("invoiceDraftOfSale", {soldId});
  EXPECT_EQ(draft["billTo"], "");
  // No GST in the price paid: billed at 0 %, not 18 % on top.
  EXPECT_EQ(draft["items"][0]["gstRate"], 0);
  EXPECT_EQ(draft["items"][0]["rate"], 1180);
  EXPECT_EQ(draft["items"][0]["hsn"], "8414");

  // The saleId makes addInvoice link the sale that exists. Without it the save would make a sale
  // of its own and take the stock a second time.
  Json inv = invoice(draft["items"], {{"saleId", soldId}});
  const Json stored = save(inv);
  // 2 x 1,180 at 0 % is the 2,360 that was paid.
  EXPECT_EQ(invoiceTotals(*makeRecord(stored), false).grandTotal, 2360);
  EXPECT_EQ(record("sales", soldId)["invoiceId"], stored["id"]);
  EXPECT_EQ(store.getState().list("sales")->size(), 1u);  // no second sale
  EXPECT_EQ(stockOf(fan), 18);                            // nor a second movement
  // A billed sale gives no draft any more, and saving the same invoice again is refused by its own
  // check, so a form opened earlier cannot bill the sale twice.
  EXPECT_TRUE(page.ok("invoiceDraftOfSale", {soldId}).is_null());
  EXPECT_EQ(page.call("addInvoice", {inv, nullptr, ""}).failure().key, "in_err_sale_billed");
}

TEST_F(Invoices, ASaleLineWithGstBillsAtThePriceWithTheRateTakenOut) {
  const std::string fan = item({{"name", "Ceiling fan"}, {"price", 100}, {"gstRate", 18}});
  const std::string soldId = addSale(
      store, {{"lines", {{{"productId", fan}, {"name", "Ceiling fan"}, {"qty", 1}, {"price", 100}}}}, {"amount", 100}});
  const Json draft = page.ok("invoiceDraftOfSale", {soldId});
  EXPECT_EQ(draft["items"][0]["gstRate"], 18);
  const Json stored = save(invoice(draft["items"], {{"saleId", soldId}}));
  // 100 / 1.18 is about 84.75, and 18 % on that leads back to 100. Using the price as the rate
  // before GST would have billed 118.
  EXPECT_EQ(invoiceTotals(*makeRecord(stored), false).grandTotal, 100);
}

TEST_F(Invoices, ABillOfSupplyChargesNoGstWhateverTheLinesSay) {
  business({{"gstStatus", "composition"}});
  Json l = line("", 2, 500, 18);
  l["cessRate"] = 12;
  const Json stored = save(invoice({l}));
  // The rate is cleared in the stored line itself, not just left out of the total, and the cess is
  // dropped with it: 2 x 500 stays 1,000.
  EXPECT_EQ(stored["items"][0]["gstRate"], 0);
  EXPECT_FALSE(stored["items"][0].contains("cessRate"));
  EXPECT_EQ(invoiceTotals(*makeRecord(stored), false).grandTotal, 1000);
}

TEST_F(Invoices, LinesThatDrewBatchesNameThemOnTheInvoice) {
  const std::string syrup = item({{"name", "Syrup"}, {"price", 60}, {"stock", 8}, {"batchTrack", true}});
  // The two batches hold 2 and 6, together the item's stock of 8. A sale of 3 is more than A1
  // holds, so it has to draw from both.
  page.ok("tagBatch", {syrup, "A1", "2026-03", 2});
  page.ok("tagBatch", {syrup, "B2", "2026-09", 6});
  Json l = line(syrup, 3, 50, 12);
  l["name"] = "Syrup";
  l["desc"] = "100 ml";
  const Json stored = save(invoice({l, line("", 1, 10)}), {{"mode", "cash"}});
  const Json& first = stored["items"][0];
  EXPECT_EQ(first["batch"], "A1, B2");
  // One line has room for one expiry, and it is the earlier of the two batches'. The buyer's copy
  // shows it as 03/2026 after the typed description.
  EXPECT_EQ(first["exp"], "2026-03");
  EXPECT_EQ(first["desc"], "100 ml · Batch A1, B2 · Exp 03/2026");
  EXPECT_FALSE(stored["items"][1].contains("batch"));  // a typed line drew nothing
  // The batches are part of the stored invoice and not only of the answer to the caller.
  EXPECT_EQ(record("invoices", stored["id"])["items"], stored["items"]);
}

TEST_F(Invoices, BadInputIsRefusedWithItsSentenceAndNothingIsKept) {
  // A copy taken before the refusals, so that the last check can show that no number was used up.
  const Json seqBefore = toJson(store.getState().value("invoiceSeq"));
  const struct {
    const char* name;
    Json invoice;
    Json payment;
    const char* key;
  } cases[] = {
      {"no buyer", invoice({line("", 1, 100)}, {{"billTo", "  "}}), nullptr, "in_err_bill_to"},
      {"no lines", invoice(Json::array()), nullptr, "in_err_no_lines"},
      {"a line without a name", invoice({{{"name", ""}, {"qty", 1}, {"rate", 5}, {"gstRate", 5}}}), nullptr,
       "in_err_line_name"},
      {"quantity 0", invoice({line("", 0, 100)}), nullptr, "in_err_line_qty"},
      {"a GST rate the law has not", invoice({line("", 1, 100, 7)}), nullptr, "in_err_line_gst"},
      {"letters in the HSN", invoice({{{"name", "Fan"}, {"hsn", "84A4"}, {"qty", 1}, {"rate", 5}, {"gstRate", 5}}}),
       nullptr, "in_err_line_hsn"},
      {"a total of zero", invoice({line("", 1, 0)}), nullptr, "in_err_total_zero"},
      {"dated tomorrow", invoice({line("", 1, 100)}, {{"date", "2025-06-16"}}), nullptr, "in_err_date"},
      {"31 June", invoice({line("", 1, 100)}, {{"date", "2025-06-31"}}), nullptr, "in_err_date"},
      {"a phone with letters", invoice({line("", 1, 100)}, {{"billPhone", "98765abc"}}), nullptr, "in_err_phone"},
      {"a short GSTIN", invoice({line("", 1, 100)}, {{"billGstin", "29AAACR"}}), nullptr, "in_err_gstin"},
      {"an unknown state", invoice({line("", 1, 100)}, {{"placeOfSupply", "99"}}), nullptr, "in_err_place"},
      {"a sale that is gone", invoice({line("", 1, 100)}, {{"saleId", "sale_gone"}}), nullptr, "in_err_sale_gone"},
      {"an unknown godown", invoice({line("", 1, 100)}), {{"mode", "cash"}, {"godownId", "gd_gone"}}, "in_err_godown"},
      {"a cheque without its number", invoice({line("", 1, 100)}),
       {{"mode", "credit"}, {"paidNow", 50}, {"paidMode", "cheque"}}, "kh_err_cheque_no"},
  };
  // Each case spoils one thing in an otherwise valid call, so the key names the check that stopped
  // it. The last two cases have a good invoice and fail on the payment.
  for (const auto& c : cases) {
    auto answer = page.call("addInvoice", {c.invoice, c.payment, ""});
    ASSERT_FALSE(answer.ok()) << c.name;
    EXPECT_EQ(answer.failure().key, c.key) << c.name;
  }
  business({{"gstin", ""}});
  EXPECT_EQ(page.call("addInvoice", {invoice({line("", 1, 100)}), nullptr, ""}).failure().key,
            "in_err_no_business_gstin");
  // The refusals are checked together at the end: one that had stored an invoice or a sale before
  // failing would show here.
  EXPECT_TRUE(store.getState().list("invoices")->empty());
  EXPECT_TRUE(store.getState().list("sales")->empty());
  EXPECT_EQ(toJson(store.getState().value("invoiceSeq")), seqBefore);
}

TEST_F(Invoices, ThePortalsNumbersAreCheckedAndKept) {
  const Json stored = save(invoice({line("", 1, 100)}));
  const std::string id = stored["id"];
  // An IRN has 64 characters. The refused case has 63, so it tests the length and nothing else.
  const std::string irn(64, 'a');
  const struct {
    Json values;
    const char* key;
  } refused[] = {{{{"irn", std::string(63, 'a')}}, "gf_paste_irn"},
                 {{{"ewbNo", "1234"}}, "gf_paste_ewb"},
                 {{{"ackDate", "2025-06-14"}}, "in_err_edoc_empty"}};
  for (const auto& r : refused) {
    auto answer = page.call("setInvoiceEDoc", {id, r.values});
    ASSERT_FALSE(answer.ok()) << r.values;
    EXPECT_EQ(answer.failure().key, r.key) << r.values;
  }
  // The number is typed in groups, as the portal prints it. The spaces are removed before it is
  // stored, as the summary and the kept record show.
  EXPECT_EQ(page.ok("setInvoiceEDoc", {id, {{"ewbNo", "1812 3456 7890"}, {"ewbValidTill", "2025-06-16"}}}), true);
  EXPECT_EQ(newestSummary(), "E-way bill / IRN saved · EWB 181234567890");
  EXPECT_EQ(page.ok("setInvoiceEDoc", {id, {{"irn", irn}, {"ackNo", "112510012345678"}, {"ewbNo", ""}}}), true);
  const Json kept = record("invoices", id);
  EXPECT_EQ(kept["ewbNo"], "181234567890");  // an empty value leaves the number there
  EXPECT_EQ(kept["irn"], irn);
  EXPECT_EQ(kept["ackNo"], "112510012345678");
  // Only the two saves that went through are logged; the three refused calls leave no entry.
  EXPECT_EQ(entries("invoice.edoc"), 2u);
  // An unknown invoice gives false and not a failure, the same answer deleteInvoice gives for one
  // that is gone.
  EXPECT_EQ(page.ok("setInvoiceEDoc", {"inv_gone", {{"irn", irn}}}), false);
}

TEST_F(Invoices, UndoingAnInvoiceTakesItsSaleAndStockBack) {
  const std::string fan = item({{"name", "Ceiling fan"}, {"price", 1180}});
  const Json stored = save(invoice({line(fan, 5, 1000)}), {{"mode", "credit"}});
  // Taken straight after the save, while the invoice's entry is still the newest. Undo is given
  // the id of this entry and not that of the invoice.
  const std::string entry = textField(*(*store.getState().list("auditLogs"))[0], "id");
  ASSERT_EQ(stockOf(fan), 15);
  page.ok("undoActivity", {entry});
  EXPECT_TRUE(record("invoices", stored["id"]).is_null());
  EXPECT_TRUE(record("sales", stored["saleId"]).is_null());
  EXPECT_EQ(stockOf(fan), 20);
}

}  // namespace
}  // namespace brisko
