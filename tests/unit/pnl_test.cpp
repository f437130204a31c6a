// Profit and loss over the sales, returns and expenses of a business.
#include <gtest/gtest.h>

#include "billing/pnl.hpp"
#include "core/state.hpp"

namespace brisko {
namespace {

// Runs the profit and loss sums on small books whose totals can be worked out by hand. Whole-book
// tests build a State from JSON lists and pass it to pnl with a date range, or to pnlWhere with a
// test on the date text. The accumulator tests go one level lower: start from emptyPnl, add
// records one at a time, then call finishPnl, which does the rounding and works out the profit.
// The last test covers dateRangeOf, which turns a period sent as JSON into such a range or an
// error message.
List listOf(const char* jsonArray) {
  auto parsed = parseJson(jsonArray);
  // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. A
  // fixture with a typing mistake therefore reports its text and gives an empty list.
  EXPECT_TRUE(parsed.ok()) << jsonArray;
  Records records;
  if (parsed.ok())
    for (const Json& r : parsed.value()) records.push_back(makeRecord(r));
  return makeList(std::move(records));
}

// A small wholesale year: a counter sale, an invoice sale whose tax comes
// from its invoice, a sale with tax 0, one in the next financial year, a
// half-imported sale without an amount, a return, stock bought and rent.
class PnlTest : public ::testing::Test {
 protected:
  // A sale's revenue is its amount less its tax. s2 has no tax of its own and takes 1 x 1000 x 18
  // % = 180 from inv_1, while the tax 0 on s3 is a real value and is kept. The spaces around "
  // Stock " must not turn that purchase into an ordinary expense.
  State state = State().with({
      {"invoices", Field::of(listOf(R"([{"id":"inv_1","items":[{"qty":1,"rate":1000,"gstRate":18}]}])"))},
      {"sales", Field::of(listOf(R"([
          {"id":"s1","date":"2025-04-01","amount":1180,"cost":700,"tax":180},
          {"id":"s2","date":"2025-06-10","amount":1180,"cost":700,"invoiceId":"inv_1"},
          {"id":"s3","date":"2026-03-31","amount":500,"cost":300,"tax":0},
          {"id":"s4","date":"2026-04-01","amount":1000,"cost":100,"tax":50},
          {"id":"s5","date":"2025-05-01","cost":50,"tax":0}
        ])"))},
      {"creditNotes", Field::of(listOf(R"([
          {"id":"cn1","date":"2025-07-01","taxType":"cgst-sgst","items":[{"qty":1,"rate":100,"gstRate":18}],
           "total":118,"cost":60}
        ])"))},
      {"expenses", Field::of(listOf(R"([
          {"id":"e1","date":"2025-05-05","category":" Stock ","amount":5000},
          {"id":"e2","date":"2025-05-06","category":"Rent","amount":2000},
          {"id":"e3","date":"2026-04-02","category":"Rent","amount":999}
        ])"))},
  });
};

TEST_F(PnlTest, FinancialYearCountsSalesLessReturnsAndLeavesStockOutOfProfit) {
  // s1 and s3 fall on the first and last day of the range and both count; s4 and e3 come just
  // after it.
  const Pnl p = pnl(state, DateRange{"2025-04-01", "2026-03-31"});
  EXPECT_EQ(p.revenue, 2400);  // 1000 + 1000 + 500 + 0 - 100 returned
  EXPECT_EQ(p.gst, 342);       // 180 + 180 (from the invoice) - 18 on the return
  EXPECT_EQ(p.cost, 1690);     // 700 + 700 + 300 + 50 - 60 back in stock
  EXPECT_EQ(p.expense, 2000);
  EXPECT_EQ(p.stockBought, 5000);
  EXPECT_EQ(p.profit, -1290);  // 2400 - 1690 - 2000; stock bought is not subtracted again
  // s1, s2, s3 and s5: the sale without an amount is still a bill, and the return does not take
  // one away.
  EXPECT_EQ(p.bills, 4);
}

TEST_F(PnlTest, RangeEndsAreInclusiveAndOpenEndsTakeEverything) {
  // An empty text leaves that end open. With both open, revenue is 1000 + 1000 + 500 + 950 + 0 -
  // 100 = 3350. The fourth range starts a day after s1 and ends on the day of s2, so its bills are
  // s2 and s5, and s5 adds no revenue.
  const struct {
    DateRange range;
    double revenue;
    int64_t bills;
    double expense;
  } cases[] = {
      {{}, 3350, 5, 2999},
      {{"2026-04-01", ""}, 950, 1, 999},
      {{"", "2025-04-01"}, 1000, 1, 0},
      {{"2025-04-02", "2025-06-10"}, 1000, 2, 2000},
      {{"2027-01-01", "2027-12-31"}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const Pnl p = pnl(state, c.range);
    SCOPED_TRACE(c.range.from + " .. " + c.range.to);
    EXPECT_EQ(p.revenue, c.revenue);
    EXPECT_EQ(p.bills, c.bills);
    EXPECT_EQ(p.expense, c.expense);
  }
  // Only s2 is dated in June. Its 180 comes from an invoice that has no date, so the period must
  // filter the sales and not the invoices they look up.
  const Pnl june = pnlWhere(state, [](std::string_view d) { return d.substr(0, 7) == "2025-06"; });
  EXPECT_EQ(june.bills, 1);
  EXPECT_EQ(june.gst, 180);
}

TEST(PnlInvoiceTax, SalesWithoutTheirOwnTaxTakeItFromTheirInvoice) {
  // Two sales share one invoice, one points at a deleted invoice; of two
  // invoices with one id the later counts, as in the invoice index.
  const State s = State().with({
      {"invoices", Field::of(listOf(R"([
          {"id":"inv_a","items":[{"qty":1,"rate":100,"gstRate":18}]},
          {"id":"inv_b","items":[{"qty":1,"rate":100,"gstRate":5}]},
          {"id":"inv_a","items":[{"qty":2,"rate":100,"gstRate":18}]}
        ])"))},
      {"sales", Field::of(listOf(R"([
          {"id":"s1","date":"2025-06-01","amount":236,"cost":100,"invoiceId":"inv_a"},
          {"id":"s2","date":"2025-06-02","amount":236,"cost":100,"invoiceId":"inv_a"},
          {"id":"s3","date":"2025-06-03","amount":105,"cost":50,"invoiceId":"inv_gone"},
          {"id":"s4","date":"2025-06-04","amount":105,"cost":50,"tax":5,"invoiceId":"inv_b"}
        ])"))},
  });
  const Pnl p = pnl(s);
  // Each of the two sales takes the whole 2 x 100 x 18 % = 36 of the later inv_a; the tax is not
  // split between them. The missing invoice adds 0, and s4 keeps its own 5.
  EXPECT_EQ(p.gst, 77);          // 36 + 36 + 0 + 5
  EXPECT_EQ(p.revenue, 605);     // 682 - 77
  EXPECT_EQ(p.bills, 4);
  EXPECT_EQ(p.profit, 305);
}

TEST(PnlAccumulator, RoundsOnceAtTheEndNotPerRecord) {
  Pnl p = emptyPnl();
  const InvoiceIndex none;
  // The sale states its own tax, so the empty index has no effect on the result.
  const RecordPtr sale = makeRecord(Json{{"amount", 0.333}, {"cost", 0.111}, {"tax", 0}});
  for (int i = 0; i < 3; ++i) pnlAddSale(p, *sale, none);
  const Pnl done = finishPnl(p);
  EXPECT_EQ(done.revenue, 1.0);  // 0.999, not 3 x 0.33
  EXPECT_EQ(done.cost, 0.33);
  // 0.999 - 0.333 = 0.666 gives 0.67; rounding each sale's 0.222 first would add up to 0.66.
  EXPECT_EQ(done.profit, 0.67);
  EXPECT_EQ(done.bills, 3);
}

TEST(PnlAccumulator, ANoteWithoutItsTotalDoesNotCountItsValueAsTax) {
  Pnl p = emptyPnl();
  // The value is 2 x 50 = 100 and the tax 12 % of it. Cost arrives as text and must still be read
  // as a number.
  pnlAddNote(p, *makeRecord(Json::parse(R"({"taxType":"igst","items":[{"qty":2,"rate":50,"gstRate":12}],"cost":"40"})")));
  const Pnl done = finishPnl(p);
  EXPECT_EQ(done.revenue, -100);
  EXPECT_EQ(done.gst, -12);
  EXPECT_EQ(done.cost, -40);
}

TEST(PnlAccumulator, EmptyIsAllZero) {
  // Comparing the text also fixes the order of the fields and that zeros print as 0, not 0.0.
  EXPECT_EQ(toJsonText(toJson(emptyPnl())),
            R"({"revenue":0,"gst":0,"cost":0,"expense":0,"stockBought":0,"profit":0,"bills":0})");
}

TEST(PnlPeriod, ReadsRangesAndFinancialYearsAndRefusesUnreadableOnes) {
  auto fy = dateRangeOf(Json{{"fy", "2025-26"}});
  ASSERT_TRUE(fy.ok());
  EXPECT_EQ(fy.value().from, "2025-04-01");
  EXPECT_EQ(fy.value().to, "2026-03-31");
  auto open = dateRangeOf(Json{{"from", "2025-05-01"}});
  ASSERT_TRUE(open.ok());
  // A missing end comes back as empty text, which pnl reads as open.
  EXPECT_EQ(open.value().to, "");
  EXPECT_TRUE(dateRangeOf(Json::object()).ok());
  EXPECT_TRUE(dateRangeOf(Json()).ok());

  // 2025-27 has the right shape but its years do not follow each other. The number 2025 and the
  // bare text "2025-26" are refused for their type, each with the message for its place.
  const struct {
    Json period;
    const char* error;
  } bad[] = {
      {Json{{"fy", "2025-27"}}, "The financial year must be written like 2025-26."},
      {Json{{"fy", 2025}}, "The financial year must be written like 2025-26."},
      {Json{{"from", "01/04/2025"}}, "The \"from\" date must be written as YYYY-MM-DD."},
      {Json{{"to", "2025-02-30x"}}, "The \"to\" date must be written as YYYY-MM-DD."},
      {Json("2025-26"), "The period must be {\"from\", \"to\"} dates or {\"fy\": \"2025-26\"}."},
  };
  for (const auto& c : bad) {
    auto r = dateRangeOf(c.period);
    ASSERT_FALSE(r.ok()) << toJsonText(c.period);
    EXPECT_EQ(r.error(), c.error);
  }
}

}  // namespace
}  // namespace brisko
