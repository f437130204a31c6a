// GST lines and invoices, the tax inside counter sales and sales, credit
// notes, stock expenses and the business's GST status.
#include <gtest/gtest.h>

#include "billing/tax.hpp"

namespace brisko {
namespace {

// The record the text reads as, as a stored record is read.
RecordPtr parse(const char* text) {
  auto r = parseRecord(text);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? r.value() : nullRecord();
}

TEST(LineTotals, SplitsTaxByTaxTypeAndRoundsEachHalfOnItsOwn) {
  const struct {
    const char* line;
    TaxType type;
    LineTotals want;  // gross, discount, taxable, cgst, sgst, igst, cess, total
  } cases[] = {
      {R"({"qty":1,"rate":105,"gstRate":18})", TaxType::CgstSgst, {105, 0, 105, 9.45, 9.45, 0, 0, 123.9}},
      {R"({"qty":1,"rate":105,"gstRate":18})", TaxType::Igst, {105, 0, 105, 0, 0, 18.9, 0, 123.9}},
      // Halves rounded on their own: 0.2525 twice is 0.25 + 0.25, the whole 0.505 is 0.51.
      {R"({"qty":1,"rate":10.1,"gstRate":5})", TaxType::CgstSgst, {10.1, 0, 10.1, 0.25, 0.25, 0, 0, 10.6}},
      {R"({"qty":1,"rate":10.1,"gstRate":5})", TaxType::Igst, {10.1, 0, 10.1, 0, 0, 0.51, 0, 10.61}},
      // Discount larger than the gross leaves nothing taxable; a negative discount counts as 0.
      {R"({"qty":2,"rate":50,"discount":150,"gstRate":18})", TaxType::CgstSgst, {100, 100, 0, 0, 0, 0, 0, 0}},
      {R"({"qty":2,"rate":50,"discount":-20,"gstRate":18})", TaxType::CgstSgst, {100, 0, 100, 9, 9, 0, 0, 118}},
      // Cess on the taxable value; numbers in text are read as numbers.
      {R"({"qty":"3","rate":"33.33","discount":"0.99","gstRate":28,"cessRate":12})", TaxType::Igst,
       {99.99, 0.99, 99, 0, 0, 27.72, 11.88, 138.6}},
      // Fields that are not numbers count as 0 rather than spreading NaN.
      {R"({"qty":"two","rate":10,"gstRate":18})", TaxType::CgstSgst, {0, 0, 0, 0, 0, 0, 0, 0}},
      {R"({"qty":4,"rate":25,"gstRate":null,"discount":"x"})", TaxType::CgstSgst, {100, 0, 100, 0, 0, 0, 0, 100}},
      {R"({})", TaxType::Igst, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const LineTotals t = lineTotals(*parse(c.line), c.type);
    SCOPED_TRACE(std::string(c.line) + " " + taxTypeName(c.type));
    EXPECT_EQ(t.gross, c.want.gross);
    EXPECT_EQ(t.discount, c.want.discount);
    EXPECT_EQ(t.taxable, c.want.taxable);
    EXPECT_EQ(t.cgst, c.want.cgst);
    EXPECT_EQ(t.sgst, c.want.sgst);
    EXPECT_EQ(t.igst, c.want.igst);
    EXPECT_EQ(t.cess, c.want.cess);
    EXPECT_EQ(t.total, c.want.total);
  }
}

TEST(TaxType, OnlyIgstIsInterState) {
  EXPECT_EQ(taxTypeOf("igst"), TaxType::Igst);
  for (const char* other : {"cgst-sgst", "IGST", "", "igst "}) EXPECT_EQ(taxTypeOf(other), TaxType::CgstSgst) << other;
  EXPECT_EQ(taxTypeOf(nullptr), TaxType::CgstSgst);
}

TEST(InvoiceTotals, SumsTheRoundedLineFiguresAndAddsUntaxedCharges) {
  const RecordPtr inv = parse(R"({
    "taxType": "cgst-sgst",
    "items": [
      {"qty": 1, "rate": 10.1, "gstRate": 5},
      {"qty": 3, "rate": 0.335, "gstRate": 18},
      {"qty": 1, "rate": 105, "gstRate": 18, "cessRate": 1}
    ],
    "shipping": 40, "packaging": 10.005, "otherCharges": -50
  })");
  const InvoiceTotals t = invoiceTotals(*inv);
  ASSERT_EQ(t.lines.size(), 3u);
  EXPECT_EQ(t.lines[1].taxable, 1.01);  // 3 x 0.335 = 1.005 rounds up with the epsilon
  EXPECT_EQ(t.lines[1].cgst, 0.09);
  EXPECT_EQ(t.taxable, 116.11);
  EXPECT_EQ(t.cgst, 9.79);
  EXPECT_EQ(t.sgst, 9.79);
  EXPECT_EQ(t.igst, 0);
  EXPECT_EQ(t.cess, 1.05);
  EXPECT_EQ(t.total, 136.74);
  EXPECT_EQ(t.charges, 50.01);  // shipping and packaging only; the negative charge adds nothing
  EXPECT_EQ(t.roundOff, 0);
  EXPECT_EQ(t.grandTotal, 186.75);
  // Charges carry no GST: the tax is the lines' tax alone.
  EXPECT_EQ(invoiceTax(*inv), 20.63);
}

TEST(InvoiceTotals, RoundOffOnlyWhenAskedForWithTrue) {
  const struct {
    const char* invoice;
    double roundOff, grandTotal;
  } cases[] = {
      {R"({"items":[{"qty":1,"rate":1234.5}],"roundOff":true})", 0.5, 1235},
      {R"({"items":[{"qty":1,"rate":1234.49}],"roundOff":true})", -0.49, 1234},
      {R"({"items":[{"qty":1,"rate":1234.5}]})", 0, 1234.5},
      {R"({"items":[{"qty":1,"rate":1234.5}],"roundOff":"true"})", 0, 1234.5},
      {R"({"items":[{"qty":1,"rate":1234.5}],"roundOff":1})", 0, 1234.5},
      {R"({"items":[{"qty":1,"rate":1000}],"shipping":234.5,"roundOff":true})", 0.5, 1235},
  };
  for (const auto& c : cases) {
    const InvoiceTotals t = invoiceTotals(*parse(c.invoice));
    EXPECT_EQ(t.roundOff, c.roundOff) << c.invoice;
    EXPECT_EQ(t.grandTotal, c.grandTotal) << c.invoice;
  }
}

TEST(InvoiceTotals, ChargesThatAreNotPositiveNumbersAddNothing) {
  for (const char* shipping : {"-50", "\"abc\"", "null", "0", "\"\""}) {
    const RecordPtr inv = parse((std::string(R"({"items":[{"qty":1,"rate":100,"gstRate":18}],"shipping":)") + shipping + "}").c_str());
    const InvoiceTotals t = invoiceTotals(*inv);
    EXPECT_EQ(t.charges, 0) << shipping;
    EXPECT_EQ(t.grandTotal, 118) << shipping;
  }
}

TEST(InvoiceTotals, AnInvoiceWithoutItemsTotalsZero) {
  for (const char* inv : {R"({})", R"({"items":null})", R"({"items":"none"})"}) {
    const InvoiceTotals t = invoiceTotals(*parse(inv));
    EXPECT_TRUE(t.lines.empty()) << inv;
    EXPECT_EQ(t.grandTotal, 0) << inv;
  }
}

TEST(InvoiceTotals, AWholeRegisterTotalsEachInvoiceInOrder) {
  Records invoices;
  for (const char* inv : {R"({"items":[{"qty":1,"rate":105,"gstRate":18}],"taxType":"igst"})",
                          R"({"items":[{"qty":1,"rate":1234.49}],"roundOff":true})", R"({})"})
    invoices.push_back(parse(inv));
  invoices.push_back(nullptr);
  const std::vector<InvoiceTotals> all = invoiceTotalsAll(invoices, true);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].igst, 18.9);
  EXPECT_EQ(all[0].lines.size(), 1u);
  EXPECT_EQ(all[1].grandTotal, 1234);
  EXPECT_EQ(all[2].grandTotal, 0);
  EXPECT_EQ(all[3].grandTotal, 0);
  EXPECT_TRUE(invoiceTotalsAll(invoices, false)[0].lines.empty());
}

TEST(ItemsTotal, RoundsTheSumOfLineTotals) {
  const RecordPtr lines = parse(R"([{"qty":1,"rate":10.1,"gstRate":5},{"qty":1,"rate":10.1,"gstRate":5}])");
  EXPECT_EQ(itemsTotal(*lines, TaxType::CgstSgst), 21.2);
  EXPECT_EQ(itemsTotal(*lines, TaxType::Igst), 21.22);
  EXPECT_EQ(itemsTotal(Value::null(), TaxType::Igst), 0);
}

TEST(CounterSaleTax, SpreadsTheBillTotalOverTheLinesInProportion) {
  const struct {
    const char* lines;
    double amount, want;
  } cases[] = {
      // List sum 0: no tax, whatever the bill says.
      {R"([{"qty":0,"price":100,"gst":18}])", 500, 0},
      {R"([])", 500, 0},
      // A bill of 900 against a list of 1000: tax on 90 % of the line, 900 x 18 / 118.
      {R"([{"qty":10,"price":100,"gst":18}])", 900, 137.29},
      // Two rates: 600 at 5 % and 400 at 12 %, both scaled by 0.9.
      {R"([{"qty":6,"price":100,"gst":5},{"qty":4,"price":100,"gst":12}])", 900, 64.29},
      // A line without gst carries no tax but still takes its share of the bill.
      {R"([{"qty":1,"price":500},{"qty":1,"price":500,"gst":18}])", 1000, 76.27},
  };
  for (const auto& c : cases) EXPECT_EQ(counterSaleTax(*parse(c.lines), c.amount), c.want) << c.lines;
  EXPECT_EQ(inclusiveTax(118, 18), 18);
  EXPECT_EQ(inclusiveTax(118, 0), 0);
  EXPECT_EQ(inclusiveTax(118, -5), 0);
}

class SaleTaxTest : public ::testing::Test {
 protected:
  // One invoice with 18 % on 1000 (tax 180) and the index over it.
  RecordPtr invoices = parse(R"([{"id":"inv_1","items":[{"qty":1,"rate":1000,"gstRate":18}]}])");
  InvoiceIndex index = indexInvoices(*invoices);
};

TEST_F(SaleTaxTest, OwnTaxFirstThenTheInvoiceThenNothing) {
  const struct {
    const char* sale;
    double net, profit;
  } cases[] = {
      {R"({"amount":1180,"cost":700,"tax":180})", 1000, 300},
      // tax 0 stays 0 even with an invoice behind the sale
      {R"({"amount":1180,"cost":700,"tax":0,"invoiceId":"inv_1"})", 1180, 480},
      // no tax of its own: the invoice's tax
      {R"({"amount":1180,"cost":700,"invoiceId":"inv_1"})", 1000, 300},
      // a tax written as text is not a tax of its own
      {R"({"amount":1180,"cost":700,"tax":"18","invoiceId":"inv_1"})", 1000, 300},
      // the invoice was deleted: no tax
      {R"({"amount":1180,"cost":700,"invoiceId":"inv_gone"})", 1180, 480},
      // a missing cost counts as 0
      {R"({"amount":99.995,"tax":0})", 100, 100},
  };
  for (const auto& c : cases) {
    const RecordPtr sale = parse(c.sale);
    EXPECT_EQ(saleNet(*sale, index), c.net) << c.sale;
    EXPECT_EQ(saleProfit(*sale, index), c.profit) << c.sale;
  }
}

TEST_F(SaleTaxTest, IndexSkipsInvoicesWithoutIdAndLaterDuplicatesWin) {
  const char* text = R"([{"id":"a","n":1},{"n":2},{"id":"a","n":3},{"id":"b","n":4}])";
  const RecordPtr list = parse(text);
  const InvoiceIndex idx = indexInvoices(*list);
  ASSERT_EQ(idx.size(), 2u);
  EXPECT_EQ((*idx.at("a"))["n"].number(), 3);
  // A whole register indexes alike.
  Records stored;
  for (const Value& inv : *list) stored.push_back(makeRecord(inv));
  const InvoiceIndex fromRecords = indexInvoices(stored);
  ASSERT_EQ(fromRecords.size(), 2u);
  EXPECT_EQ((*fromRecords.at("a"))["n"].number(), 3);
  const Json asJson = indexInvoicesJson(parseJson(text).value());
  EXPECT_EQ(toJsonText(asJson), R"({"a":{"id":"a","n":3},"b":{"id":"b","n":4}})");
}

TEST(NoteNet, TaxableValueOfTheReturnedItemsWithTheNotesTaxType) {
  const RecordPtr note = parse(R"({"taxType":"igst","items":[
      {"qty":1,"rate":10.1,"gstRate":5},{"qty":2,"rate":50,"discount":10,"gstRate":18}]})");
  EXPECT_EQ(noteNet(*note), 100.1);
  EXPECT_EQ(noteNet(*parse(R"({})")), 0);
}

TEST(IsStockExpense, CategoryTrimmedAndLowerCasedMustBeStock) {
  const struct {
    const char* expense;
    bool want;
  } cases[] = {
      {R"({"category":" Stock "})", true}, {R"({"category":"STOCK"})", true}, {R"({"category":"stock\t"})", true},
      {R"({"category":"Stock purchase"})", false}, {R"({"category":"Rent"})", false}, {R"({})", false},
      {R"({"category":5})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isStockExpense(*parse(c.expense)), c.want) << c.expense;
}

TEST(GstStatus, MissingReadsAsRegisteredAndOnlyRegisteredOrUnsureShowGst) {
  const struct {
    const char* business;
    const char* status;
    bool shows;
  } cases[] = {
      {R"({})", "registered", true},
      {R"({"gstStatus":""})", "registered", true},
      {R"({"gstStatus":"registered"})", "registered", true},
      {R"({"gstStatus":"unsure"})", "unsure", true},
      {R"({"gstStatus":"unregistered"})", "unregistered", false},
      {R"({"gstStatus":"composition"})", "composition", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gstStatusOf(*parse(c.business)), c.status) << c.business;
    EXPECT_EQ(showGstOnDocs(*parse(c.business)), c.shows) << c.business;
  }
}

}  // namespace
}  // namespace brisko
