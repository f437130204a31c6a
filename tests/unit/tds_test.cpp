// TDS: the form, dates of the financial year, and the registers over the
// business's records through the registry.
#include <gtest/gtest.h>

#include "core/records.hpp"
#include "open_business.hpp"

namespace brisko {
namespace {

// Each test seeds the store with lists of records and then calls TDS operations by name through
// page.ok, comparing the JSON that comes back. The date and form tests need no records, since
// their operations work from the arguments alone. The two register tests must put every list they
// rely on before the call, because the operation finds the records in the store and is given only
// the financial year.
struct Tds : PageOnOpenBusiness {
  Tds() : PageOnOpenBusiness(31) {}
  // Wraps each JSON element as a record and sets the whole list under its name in one go. Lists
  // put earlier have to survive a later put: the supplier test fills three lists in turn and reads
  // them together.
  void put(const char* list, Json records) {
    Records out;
    for (const auto& r : records) out.push_back(makeRecord(r));
    store.setState({{list, Field::of(makeList(std::move(out)))}});
  }
};

TEST_F(Tds, DatesOfTheYearTheQuarterAndTheDepositDueDate) {
  const struct {
    const char* date;
    const char* fy;
    // Quarters count from April, so January to March is Q4 of the year that began the April
    // before: 2026-01-05 falls in 2025-26.
    const char* quarter;
    const char* due;
  } cases[] = {
      {"2026-03-31", "2025-26", "Q4", "2026-04-30"},  // March waits until the end of April
      {"2025-12-15", "2025-26", "Q3", "2026-01-07"},  // December's is due in the next year
      {"2025-04-01", "2025-26", "Q1", "2025-05-07"},
      {"2025-06-30", "2025-26", "Q1", "2025-07-07"},
      {"2025-07-01", "2025-26", "Q2", "2025-08-07"},
      {"2026-01-05", "2025-26", "Q4", "2026-02-07"},
      {"not a date", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page.ok("fyOf", {c.date}), c.fy) << c.date;
    EXPECT_EQ(page.ok("quarterOf", {c.date}), c.quarter) << c.date;
    // The due date is asked for by month, so 2025-12-15 is passed as 2025-12. The bad date is cut
    // to "not a d", which must still give an empty text.
    EXPECT_EQ(page.ok("tdsDueDate", {std::string(c.date).substr(0, 7)}), c.due) << c.date;
  }
}

TEST_F(Tds, TheFormDeductsOnlyWhenOn) {
  const Json blank = page.ok("blankTds");
  EXPECT_EQ(blank["on"], false);
  EXPECT_EQ(blank["section"], "194Q");
  EXPECT_EQ(page.ok("tdsAmount", {blank}), 0);
  const struct {
    Json form;
    // The amount may come as text or as a number. Text that is no number and negative figures give
    // 0, and a form switched off gives 0 even with 40 filled in.
    double amount;
  } cases[] = {{{{"on", true}, {"section", "194Q"}, {"amount", "12.345"}}, 12.35},
               {{{"on", true}, {"section", "194C"}, {"amount", 40}}, 40},
               {{{"on", false}, {"section", "194Q"}, {"amount", 40}}, 0},
               {{{"on", true}, {"section", "194Q"}, {"amount", "-5"}}, 0},
               {{{"on", true}, {"section", "194Q"}, {"amount", "abc"}}, 0}};
  for (const auto& c : cases) EXPECT_EQ(page.ok("tdsAmount", {c.form}), c.amount) << c.form;
}

TEST_F(Tds, CustomersDeductionsOfTheYearAreAddedByDatePartyAndSection) {
  put("contacts", Json::parse(R"([{"id":"con_1","name":"Gupta Stores","phone":"98765 43210",
    "openingPayments":[{"date":"2025-05-02","amount":50,"mode":"tds"},{"date":"2025-05-02","amount":500,"mode":"cash"}]}])"));
  // s1 matches the contact despite the lower-case name and unspaced phone, so its rows carry the
  // contact's spelling. s2 has no contact and keeps its own name. The dates in s3 lie one day
  // outside the year on either side.
  put("sales", Json::parse(R"([
    {"id":"s1","customer":"gupta stores","custPhone":"9876543210","payments":[
      {"date":"2025-05-02","amount":10.005,"mode":"tds","section":"194Q"},
      {"date":"2025-04-10","amount":20,"mode":"tds","section":"194C"}]},
    {"id":"s2","customer":"Walk-in Buyer","payments":[{"date":"2026-03-31","amount":5,"mode":"tds"}]},
    {"id":"s3","customer":"Old","payments":[{"date":"2025-03-31","amount":7,"mode":"tds"},{"date":"2026-04-01","amount":7,"mode":"tds"}]}])"));
  const Json rows = page.ok("tdsByCustomers", {"2025-26"});
  // The 60.01 joins the opening 50, which has no section and counts as 194Q, with 10.005 from s1:
  // 60.005 rounded up. The 500 in cash stays out.
  EXPECT_EQ(rows, Json::parse(R"([
    {"date":"2025-04-10","party":"Gupta Stores","section":"194C","amount":20},
    {"date":"2025-05-02","party":"Gupta Stores","section":"194Q","amount":60.01},
    {"date":"2026-03-31","party":"Walk-in Buyer","section":"194Q","amount":5}])"));
  // A year whose two halves do not follow each other gives an empty list, not an error.
  EXPECT_EQ(page.ok("tdsByCustomers", {"2025-27"}), Json::array());
}

TEST_F(Tds, SuppliersNear194QAreWatchedAndWhatWeDeductedIsListed) {
  put("suppliers",
      Json::parse(
          R"([{"id":"sup_a","name":"Agarwal Mills"},{"id":"sup_b","name":"Bansal"},{"id":"sup_c","name":"Small"}])"));
  // Agarwal: 60 lakh before GST in the year (the GST and last year's bill do not count); Bansal: 40 lakh exactly.
  put("purchaseBills", Json::parse(R"([
    {"id":"b1","supplierId":"sup_a","date":"2025-04-05","items":[{"qty":1,"rate":3000000,"gstRate":18}]},
    {"id":"b2","supplierId":"sup_a","date":"2026-03-20","items":[{"qty":2,"rate":1500000,"gstRate":5}]},
    {"id":"b3","supplierId":"sup_a","date":"2025-03-20","items":[{"qty":1,"rate":9000000,"gstRate":5}]},
    {"id":"b4","supplierId":"sup_b","date":"2025-08-01","items":[{"qty":4,"rate":1000000,"gstRate":12}]},
    {"id":"b5","supplierId":"sup_c","date":"2025-08-01","items":[{"qty":1,"rate":3999999,"gstRate":12}]}])"));
  put("supplierPayments", Json::parse(R"([
    {"id":"p1","supplierId":"sup_a","date":"2025-10-01","amount":600,"mode":"tds"},
    {"id":"p2","supplierId":"sup_a","date":"2025-10-01","amount":100,"mode":"tds","section":"194C"},
    {"id":"p3","supplierId":"sup_a","date":"2025-10-01","amount":99,"mode":"cash"}])"));
  // Agarwal's 3000000 + 2 x 1500000 is 1000000 over 50 lakh, and 0.1 % of that is 1000. The 600
  // deducted is shown beside the due and not taken off it; p2 is left out as 194C. Bansal is
  // listed at exactly 40 lakh, while Small, one rupee below, is not.
  EXPECT_EQ(page.ok("watch194Q", {"2025-26"}), Json::parse(R"([
    {"supplierId":"sup_a","supplier":"Agarwal Mills","value":6000000,"over":1000000,"due":1000,"deducted":600},
    {"supplierId":"sup_b","supplier":"Bansal","value":4000000,"over":0,"due":0,"deducted":0}])"));
  // p2 comes before p1 although it is stored after it: rows sharing a date and party do not keep
  // their stored order.
  EXPECT_EQ(page.ok("tdsOnSuppliers", {"2025-26"}), Json::parse(R"([
    {"date":"2025-10-01","party":"Agarwal Mills","section":"194C","amount":100},
    {"date":"2025-10-01","party":"Agarwal Mills","section":"194Q","amount":600}])"));
}

}  // namespace
}  // namespace brisko
