// The billing operations as the bridge and the command line reach them.
#include <gtest/gtest.h>

#include <string>

#include "bridge/registry.hpp"
#include "command_run.hpp"
#include "core/store.hpp"
#include "open_business.hpp"

namespace brisko {
namespace {

// Sends JSON text through the registered operations and compares the JSON text of the answer, so
// the reading of arguments, the figures and the form of the answer are checked together. The
// fixture starts with no business open, which is enough for the plain maths. The profit and loss
// tests open one first, because pnl reads its sales and expenses from the state and refuses while
// it is locked. The last test runs the built program as a separate process and checks its exit
// code and output.
class BillingOps : public ::testing::Test {
 protected:
  // An expectation and not an assert, since an assert cannot be used in a function that returns a
  // value. Arguments that do not parse are reported, and the call goes on with an empty list.
  Result<Json> call(std::string_view op, const char* args) {
    auto parsed = parseJson(args);
    EXPECT_TRUE(parsed.ok()) << args;
    return operations().call(ctx, op, parsed.ok() ? parsed.value() : Json::array());
  }
  // Text answers keep their JSON quotes. A refused call is reported and gives an empty text, which
  // no JSON answer can equal.
  std::string text(std::string_view op, const char* args) {
    auto r = call(op, args);
    EXPECT_TRUE(r.ok()) << op << " " << args << ": " << (r.ok() ? "" : r.error());
    return r.ok() ? toJsonText(r.value()) : "";
  }

  FixedClock clock{1767225600000};  // 2026-01-01
  SeededRandom random{7};
  ManualTimers timers;
  // The store is built on the three members above and ctx on the store, so their order of
  // declaration matters.
  Store store{clock, random, timers};
  OpContext ctx{store};
};

TEST_F(BillingOps, EveryOperationIsRegistered) {
  // Checks the names alone, so an operation that was renamed or left out is reported by name.
  for (const char* name :
       {"round2",        "lineTotals",     "itemsTotal",       "invoiceTotals",  "invoiceTax",    "indexInvoices",
        "inclusiveTax",  "counterSaleTax", "saleNet",          "saleProfit",     "noteNet",       "isStockExpense",
        "pnl",           "emptyPnl",       "gstStatusOf",      "showGstOnDocs",  "gstinChecksum", "gstinState",
        "verifyGSTIN",   "chooseTaxType",  "financialYearLabel", "calcDiscount", "calcGst",       "calcBill",
        "changeDue",     "lineAmount",     "toNum",            "inr",            "inrShort",      "groupIndianDigits",
        "jewelleryEstimate", "emiCalc",    "sipCalc",          "marginCalc",     "discountCalc",  "breakevenCalc",
        "gstStateCodes", "calcDisplay"})
    EXPECT_TRUE(operations().has(name)) << name;
}

TEST_F(BillingOps, ArgumentsAreReadAsThePageSendsThem) {
  // Some rows worked out: 1.005 is stored slightly below its value, so simple rounding would give
  // 1 and not 1.01. The counter sale lists 1000 but was settled at 900 with tax included, and 900
  // × 18 / 118 is 137.29. A sale of 1180 with 180 tax and 700 cost leaves 300. A discount of 150
  // percent stops at the subtotal of 200. The two GST numbers start with 27 and 29, different
  // states, so "igst" wins over the type passed in.
  const struct {
    const char* op;
    const char* args;
    const char* want;
  } cases[] = {
      {"round2", R"([1.005])", "1.01"},
      {"round2", R"(["1.005"])", "1.01"},  // Number("1.005")
      {"round2", R"([])", "0"},
      {"inr", R"([-1234.5])", R"("-₹1,234.50")"},
      {"inrList", R"([[1600, -0.5, 123456]])", R"(["₹1,600","-₹0.50","₹1,23,456"])"},
      {"inrShort", R"([150000])", R"("₹1.5L")"},
      {"groupIndianDigits", R"(["1234567"])", R"("12,34,567")"},
      {"toNum", R"(["12.5"])", "12.5"},
      {"lineTotals", R"([{"qty":1,"rate":105,"gstRate":18},"igst"])",
       R"({"gross":105,"discount":0,"taxable":105,"cgst":0,"sgst":0,"igst":18.9,"cess":0,"total":123.9})"},
      {"itemsTotal", R"([null,"igst"])", "0"},
      {"invoiceTax", R"([{"items":[{"qty":1,"rate":105,"gstRate":18}]}])", "18.9"},
      {"saleNet", R"([{"amount":1180,"invoiceId":"i1"},[{"id":"i1","items":[{"qty":1,"rate":1000,"gstRate":18}]}]])",
       "1000"},
      {"saleNet", R"([{"amount":1180,"invoiceId":"i1"},{"i1":{"id":"i1","items":[{"qty":1,"rate":1000,"gstRate":18}]}}])",
       "1000"},
      {"saleProfit", R"([{"amount":1180,"cost":700,"tax":180}])", "300"},
      {"counterSaleTax", R"([[{"qty":10,"price":100,"gst":18}],900])", "137.29"},
      {"gstStatusOf", R"([null])", R"("registered")"},
      {"showGstOnDocs", R"([{"gstStatus":"composition"}])", "false"},
      {"verifyGSTIN", R"(["27AAPFU0939F1ZW"])",
       R"({"valid":false,"message":"Last character (checksum) is wrong — possible typo.","key":"gst_err_checksum",)"
       R"("params":{}})"},
      {"chooseTaxType", R"(["27AAPFU0939F1ZV","","cgst-sgst","29AAACI4798L1ZU"])", R"("igst")"},
      {"financialYearLabel", R"(["2026-03-31"])", R"("2025-26")"},
      {"calcGst", R"([105,5,"incl","intra"])", R"({"taxable":100,"tax":5,"cgst":2.5,"sgst":2.5,"igst":0,"total":105})"},
      {"calcBill", R"([{"subtotal":200,"discountKind":"pct","discountValue":150,"gstRate":18}])",
       R"({"subtotal":200,"discount":200,"taxable":0,"tax":0,"cgst":0,"sgst":0,"igst":0,"total":0})"},
      {"changeDue", R"([2500,2301])", "199"},
      {"emiCalc", R"([{"loan":"500000"}])",
       R"({"values":{"emi":10379,"totalPayable":622751,"interest":122751},)"
       R"("display":{"emi":"₹10,379","totalPayable":"₹6,22,751","interest":"₹1,22,751"}})"},
      {"breakevenCalc", R"([])",
       R"({"values":{"contribution":200,"units":250},"display":{"contribution":"₹200","units":"250 units/mo"}})"},
      {"emptyPnl", R"([])", R"({"revenue":0,"gst":0,"cost":0,"expense":0,"stockBought":0,"profit":0,"bills":0})"},
  };
  // The whole text is compared, so the order of members in an answer counts as well as their
  // values.
  for (const auto& c : cases) EXPECT_EQ(text(c.op, c.args), c.want) << c.op << " " << c.args;
  const std::string codes = text("gstStateCodes", "[]");
  // The first 47 characters cover just the first two states, enough to show that the codes start
  // at 01 and keep their order.
  EXPECT_EQ(codes.substr(0, 47), R"({"01":"Jammu & Kashmir","02":"Himachal Pradesh")");
}

TEST_F(BillingOps, ARecordThatIsNotAnObjectIsRefusedWithASentence) {
  // Each sentence names the operation and the argument, counted from 1. itemsTotal refuses a
  // single line given without its list, although it takes null as no lines. isStockExpense refuses
  // a missing argument, while breakevenCalc can do without one.
  const struct {
    const char* op;
    const char* args;
    const char* error;
  } cases[] = {
      {"invoiceTotals", R"([5])", "invoiceTotals needs an object as argument 1 (invoice)."},
      {"lineTotals", R"(["line"])", "lineTotals needs an object as argument 1 (line)."},
      {"itemsTotal", R"([{"qty":1}])", "itemsTotal needs a list as argument 1 (lines)."},
      {"saleNet", R"([{"amount":1},"index"])",
       "saleNet needs the invoices by id (as indexInvoices gives them) or a list of invoices as argument 2."},
      {"isStockExpense", R"([])", "isStockExpense needs an object as argument 1 (expense)."},
      {"emiCalc", R"([[1,2]])", "emiCalc needs an object as argument 1 (inputs)."},
  };
  for (const auto& c : cases) {
    auto r = call(c.op, c.args);
    // An assert, because the error can be read only when the call was refused.
    ASSERT_FALSE(r.ok()) << c.op;
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST_F(BillingOps, PnlReadsTheOpenBusiness) {
  openTestBusiness(store);
  Records sales;
  // The two sales fall on the first days of two financial years, 2025-26 and 2026-27, so a limit
  // that is off by a day would put one in the wrong year.
  sales.push_back(makeRecord(Json::parse(R"({"id":"s1","date":"2025-04-01","amount":1180,"cost":700,"tax":180})")));
  sales.push_back(makeRecord(Json::parse(R"({"id":"s2","date":"2026-04-01","amount":500,"cost":100,"tax":0})")));
  Records expenses;
  expenses.push_back(makeRecord(Json::parse(R"({"id":"e1","date":"2025-05-01","category":"Rent","amount":250})")));
  store.setState({{"sales", Field::of(makeList(std::move(sales)))}, {"expenses", Field::of(makeList(std::move(expenses)))}});

  // Null as the first argument means the open business. Revenue is 1180 less 180 tax, so 1000, and
  // taking off 700 cost and 250 rent leaves 50.
  EXPECT_EQ(text("pnl", R"([null,{"fy":"2025-26"}])"),
            R"({"revenue":1000,"gst":180,"cost":700,"expense":250,"stockBought":0,"profit":50,"bills":1})");
  // Both ends of the range are included: a range of one day still finds that day's sale, and 500
  // less 100 is 400.
  EXPECT_EQ(text("pnl", R"([null,{"from":"2026-04-01","to":"2026-04-01"}])"),
            R"({"revenue":500,"gst":0,"cost":100,"expense":0,"stockBought":0,"profit":400,"bills":1})");
  // Without a range both years count: 1500 less 800 cost and 250 expense gives 450.
  EXPECT_EQ(text("pnl", R"([])"),
            R"({"revenue":1500,"gst":180,"cost":800,"expense":250,"stockBought":0,"profit":450,"bills":2})");
  // A year in another form is refused with a sentence and not read as an empty range.
  auto badYear = call("pnl", R"([null,{"fy":"25-26"}])");
  ASSERT_FALSE(badYear.ok());
  EXPECT_EQ(badYear.error(), "The financial year must be written like 2025-26.");
}

TEST_F(BillingOps, ThePnlIsTheOwnersAndTheirsWhoSeeReports) {
  openTestBusiness(store);
  // No session counts as the owner, and staff need the reports right. The lock comes before any of
  // this: the last row has the owner's session and is still refused.
  const struct {
    Json session;
    bool locked;
    const char* refusal;  // null: answered
  } cases[] = {
      {nullptr, false, nullptr},
      {Json{{"kind", "owner"}}, false, nullptr},
      {Json{{"kind", "staff"}, {"staffId", "st_1"}, {"perms", {"sales", "reports"}}}, false, nullptr},
      {Json{{"kind", "staff"}, {"staffId", "st_1"}, {"perms", {"sales", "calculator"}}}, false,
       "The owner has not given you permission for this section. Please ask the owner to enable it."},
      {nullptr, true, "The business is locked."},
  };
  for (const auto& c : cases) {
    // Session and lock are set together in each round. The locked row is last, so the store is
    // still locked when calcDiscount is called after the loop.
    store.setState({{"session", Field::of(c.session)}, {"locked", Field::of(Json(c.locked))}});
    auto r = call("pnl", "[]");
    EXPECT_EQ(r.ok(), c.refusal == nullptr) << c.session.dump();
    if (!r.ok() && c.refusal) {
      EXPECT_EQ(r.error(), c.refusal) << c.session.dump();
    }
  }
  // The maths itself needs no business: it answers locked or not.
  EXPECT_EQ(text("calcDiscount", R"([200,"pct",10])"), "20");
}

// Runs the real program with one operation; stderr is folded into the output.
CommandRun runProgram(const std::string& op, const std::string& args) {
  // The single quotes carry the JSON's double quotes through the shell unchanged, so `args` must
  // not hold a single quote itself.
  return runCommand(std::string("'") + BRISKO_BINARY + "' call " + op + " '" + args + "' 2>&1");
}

TEST(BillingProgram, AnswersOnStdoutAndRefusesBadArgumentsWithExitTwo) {
  // An answer is printed as JSON with a line feed and exit code 0, so a text keeps its quotes. A
  // refusal is the bare sentence with exit code 2, whether the argument was wrong or the business
  // is locked.
  const struct {
    const char* op;
    const char* args;
    int exitCode;
    const char* out;
  } cases[] = {
      {"round2", "[1.005]", 0, "1.01\n"},
      {"inr", "[-1234.5]", 0, "\"-₹1,234.50\"\n"},
      {"inrShort", "[20000000]", 0, "\"₹2Cr\"\n"},
      {"invoiceTotals", "[\"not an invoice\"]", 2, "invoiceTotals needs an object as argument 1 (invoice).\n"},
      // Nothing is open on the command line without a data folder.
      {"pnl", "[null,{\"from\":\"2025-04-01\"}]", 2, "The business is locked.\n"},
  };
  for (const auto& c : cases) {
    const CommandRun r = runProgram(c.op, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.op << " " << c.args;
    EXPECT_EQ(r.out, c.out) << c.op << " " << c.args;
  }
}

}  // namespace
}  // namespace brisko
