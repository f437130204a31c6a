/*
 * Makes a whole business from one seeded stream of random numbers, so the order of the draws is
 * part of the result: adding, removing or moving one changes what comes after it. Items and
 * parties come first, because each invoice picks its party and its lines from them. Each invoice
 * is built in the same pass as its sale, and the two hold each other's id. The finished lists are
 * then laid over the initial state as fields.
 */
#include "generator.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/clock.hpp"

namespace brisko::bench {

namespace {

constexpr const char* kCategories[] = {"Staples", "Oils", "Spices", "Snacks", "Beverages", "Personal care",
                                       "Household", "Dairy", "Biscuits", "Confectionery"};
constexpr const char* kWords[] = {"Premium", "Gold", "Fresh", "Classic", "Royal", "Pure", "Super", "Daily",
                                  "Masala", "Kesar", "Tulsi", "Shakti", "Anand", "Laxmi", "Ganga", "Himalaya"};
constexpr const char* kGoods[] = {"Basmati Rice", "Toor Dal", "Sugar", "Atta", "Mustard Oil", "Sunflower Oil",
                                  "Turmeric", "Chilli Powder", "Namkeen", "Tea", "Coffee", "Soap", "Detergent",
                                  "Ghee", "Biscuits", "Toffee", "Salt", "Poha", "Besan", "Jaggery"};
constexpr const char* kTowns[] = {"Pune", "Nashik", "Nagpur", "Aurangabad", "Solapur", "Kolhapur", "Satara",
                                  "Sangli", "Ahmednagar", "Jalgaon"};
constexpr const char* kNames[] = {"Sharma", "Patil", "Deshmukh", "Joshi", "Kulkarni", "Shinde", "Jadhav",
                                  "Gupta", "Agarwal", "Jain", "Shah", "Mehta", "Pawar", "More", "Chavan"};
constexpr const char* kShops[] = {"Traders", "Kirana Stores", "General Stores", "Supermart", "Provisions",
                                  "Enterprises", "& Sons", "Mart"};
constexpr const char* kExpenseCats[] = {"Rent", "Salaries", "Transport", "Utilities", "Stock", "Maintenance",
                                        "Marketing", "Other"};
// Rates in percent. 5 and 18 stand twice, so each is drawn about 2 times in 7, the others once in
// 7.
constexpr double kGstRates[] = {0, 5, 5, 12, 18, 18, 28};

// Turns the raw 32-bit draws into the kinds of values the records need. The helpers share one
// stream, so each call that draws moves it on for the next.
class Gen {
 public:
  explicit Gen(uint64_t seed) : random_(seed) {}
  uint32_t next() { return random_.next(); }
  // A value from 0 to n - 1. For n = 0 it returns 0 without drawing, which also avoids a division
  // by zero.
  size_t below(size_t n) { return n ? next() % n : 0; }
  // Dividing by 2^32 gives a value from 0 up to, but not reaching, 1.
  double unit() { return next() / 4294967296.0; }
  template <size_t N>
  const char* pick(const char* const (&a)[N]) { return a[below(N)]; }
  // An amount between lo and hi, rounded to two decimals: money(10, 2000) with unit() at 0.5 gives
  // 1005.
  double money(double lo, double hi) { return std::round((lo + unit() * (hi - lo)) * 100) / 100; }
  std::string digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + below(10)));
    return s;
  }
  // The index in hex keeps ids with the same prefix distinct even if their random tails repeat:
  // id("p", 255) is "p_000000ff" and six random hex digits.
  std::string id(const char* prefix, size_t n) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s_%08zx%06x", prefix, n, next() & 0xFFFFFF);
    return buf;
  }

 private:
  SeededRandom random_;
};

// Day 30 starts as day 31 of April, is one too many for that month and becomes 2021-05-01. Expects
// an index of 0 or more.
std::string dateOfDay(int dayIndex) {
  // Day 0 is 2021-04-01; five financial years follow.
  static const int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int y = 2021, m = 4, d = 1 + dayIndex;
  for (;;) {
    // Testing y % 4 alone is enough for the years generated here, of which only 2024 is a leap
    // year.
    int dim = kDaysInMonth[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0);
    if (d <= dim) break;
    d -= dim;
    if (++m > 12) {
      m = 1;
      ++y;
    }
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

// The financial year starts in April, so January to March belong to the year before: "2024-02-10"
// gives "2023-24".
std::string fyOf(const std::string& date) {
  const int y = std::stoi(date.substr(0, 4)), m = std::stoi(date.substr(5, 2));
  const int start = m >= 4 ? y : y - 1;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d-%02d", start, (start + 1) % 100);
  return buf;
}

// Five years of 365 days and one more for 29 February 2024; the last valid index is 1825.
constexpr int kDays = 1826;  // 2021-04-01 .. 2026-03-31

}  // namespace

// Each count is rounded and kept at 1 or more, so that an invoice has a party and items to pick
// from even at a tiny scale.
BusinessSize sizeAtScale(double scale) {
  auto n = [scale](double base) { return static_cast<size_t>(std::max(1.0, std::round(base * scale))); };
  return {n(3000), n(2000), n(50000), n(10000)};
}

// With one seed, a smaller scale gives the first items of a larger one, but the later lists can
// differ, since their draws begin earlier in the stream.
State generateBusiness(uint64_t seed, double scale) {
  Gen g(seed);
  const BusinessSize size = sizeAtScale(scale);

  // The generator reads items and parties back while it writes invoices, so
  // it keeps them as the general library's values too.
  std::vector<Json> productJson, contactJson;
  Records products;
  products.reserve(size.items);
  for (size_t i = 0; i < size.items; ++i) {
    // The selling prices derive from the cost: 100 gives a price of 118 and a wholesale price of
    // 108, the rate invoices use.
    const double cost = g.money(10, 2000);
    const double gst = kGstRates[g.below(std::size(kGstRates))];
    productJson.push_back({
        {"id", g.id("p", i)},
        {"kind", "product"},
        {"name", std::string(g.pick(kWords)) + " " + g.pick(kGoods) + " " + std::to_string(1 + g.below(50)) + "kg"},
        {"sku", "SKU-" + std::to_string(10000 + i)},
        {"barcode", "890" + g.digits(10)},
        {"category", g.pick(kCategories)},
        {"loose", false},
        {"price", std::round(cost * 1.18 * 100) / 100},
        {"cost", cost},
        {"prices", {{"wholesale", std::round(cost * 1.08 * 100) / 100}}},
        {"hsn", g.digits(8)},
        {"gstRate", gst},
        {"pack", {{"unit", "box"}, {"size", 12}}},
        {"batches", Json::array()},
        {"stock", static_cast<int>(g.below(500))},
        {"stockAt", Json::object()},
        {"lowAt", 5},
        {"status", "active"},
        {"stockLog", Json::array()},
        {"costHistory", Json::array()},
        {"duration", ""},
        {"createdDate", "2021-04-01T04:30:00.000Z"},
        {"updatedDate", "2021-04-01T04:30:00.000Z"},
    });
    products.push_back(makeRecord(productJson.back()));
  }

  Records contacts;
  contacts.reserve(size.parties);
  for (size_t i = 0; i < size.parties; ++i) {
    const bool registered = g.below(3) != 0;
    contactJson.push_back({
        {"id", g.id("con", i)},
        {"name", std::string(g.pick(kNames)) + " " + g.pick(kShops)},
        {"phone", "9" + g.digits(9)},
        {"email", ""},
        {"tags", "retailer"},
        {"notes", ""},
        {"createdDate", "2021-04-01"},
        {"gstin", registered ? "27AAPFU" + g.digits(4) + "F1ZV" : ""},
        {"address", std::to_string(1 + g.below(300)) + ", Main Road, " + g.pick(kTowns)},
        {"priceTier", "wholesale"},
        {"creditDays", 15},
        {"openingBalance", g.below(4) == 0 ? g.money(0, 50000) : 0.0},
        {"beat", g.pick(kTowns)},
    });
    contacts.push_back(makeRecord(contactJson.back()));
  }

  Records invoices, sales;
  invoices.reserve(size.invoices);
  sales.reserve(size.invoices);
  for (size_t i = 0; i < size.invoices; ++i) {
    // Spreads the invoices evenly, oldest first, so numbers rise with dates: of 50,000, invoice
    // 25,000 falls on day 913. Multiplying before dividing keeps the fraction from being lost, and
    // i below the count keeps the day within 1825.
    const int day = static_cast<int>(i * kDays / size.invoices);
    const std::string date = dateOfDay(day);
    const Json& party = contactJson[g.below(contactJson.size())];
    const bool inter = g.below(8) == 0;
    Json items = Json::array();
    double amount = 0, cost = 0, tax = 0;
    const size_t lines = 3 + g.below(6);
    Json saleLines = Json::array();
    for (size_t l = 0; l < lines; ++l) {
      const Json& p = productJson[g.below(productJson.size())];
      const double qty = static_cast<double>(1 + g.below(24));
      const double rate = p["prices"]["wholesale"].get<double>();
      const double gst = p["gstRate"].get<double>();
      const double taxable = std::round(qty * rate * 100) / 100;
      // The rate is in percent, so the product is already in hundredths: 31.65 at 5 gives 158.25,
      // rounded to 158, or 1.58.
      const double lineTax = std::round(taxable * gst) / 100;
      amount += taxable + lineTax;
      tax += lineTax;
      cost += qty * p["cost"].get<double>();
      items.push_back({{"name", p["name"]}, {"hsn", p["hsn"]}, {"qty", qty}, {"unit", "pcs"}, {"rate", rate},
                       {"discount", g.below(5) == 0 ? std::round(taxable * 2) / 100 : 0.0}, {"gstRate", gst},
                       {"productId", p["id"]}});
      // The sale's line price includes the tax, unlike the invoice's rate: 100 at 18 becomes 118.
      saleLines.push_back({{"productId", p["id"]}, {"name", p["name"]}, {"qty", qty},
                           {"price", std::round((rate * (1 + gst / 100)) * 100) / 100}, {"cost", p["cost"]},
                           {"gst", gst}});
    }
    char no[40];
    std::snprintf(no, sizeof no, "INV-%05zu", i + 1);
    // Both ids are made before either record, because each record refers to the other.
    const std::string invId = g.id("inv", i), saleId = g.id("sale", i);
    const bool credit = g.below(3) == 0;
    // Clears the floating-point residue of the summed lines before the amount is stored and the
    // part payment worked out from it.
    amount = std::round(amount * 100) / 100;
    invoices.push_back(makeRecord({
        {"id", invId}, {"no", no}, {"date", date}, {"fy", fyOf(date)},
        {"billTo", party["name"]}, {"billPhone", party["phone"]}, {"billAddress", party["address"]},
        {"billGstin", party["gstin"]}, {"billEmail", ""}, {"placeOfSupply", inter ? "29" : "27"},
        {"taxType", inter ? "igst" : "cgst-sgst"}, {"items", items}, {"note", ""}, {"saleId", saleId},
        {"shipping", g.below(10) == 0 ? g.money(50, 500) : 0.0}, {"roundOff", g.below(2) == 0},
    }));
    Json sale = {{"id", saleId}, {"date", date}, {"time", "11:30"}, {"customer", party["name"]},
                 {"custPhone", party["phone"]}, {"lines", saleLines}, {"qty", static_cast<double>(lines)},
                 {"amount", amount}, {"cost", std::round(cost * 100) / 100}, {"tax", std::round(tax * 100) / 100},
                 {"mode", credit ? "credit" : (g.below(2) ? "cash" : "upi")}, {"note", std::string("Invoice ") + no},
                 {"invoiceId", invId}};
    if (credit) {
      // A credit sale gets one payment of a random part of its amount, dated ten days later but no
      // later than the last generated day: a sale on day 1820 is paid on day 1825.
      const double paid = std::round(amount * g.unit() * 100) / 100;
      sale["payments"] = Json::array({{{"id", g.id("pay", i)}, {"date", dateOfDay(std::min(kDays - 1, day + 10))},
                                       {"paidAmt", paid}, {"mode", "Bank"}}});
    }
    sales.push_back(makeRecord(std::move(sale)));
  }
  // Newest first, as the store keeps them.
  std::reverse(invoices.begin(), invoices.end());
  // Reversing both lists keeps an invoice and its sale at the same position.
  std::reverse(sales.begin(), sales.end());

  Records expenses;
  expenses.reserve(size.expenses);
  for (size_t i = 0; i < size.expenses; ++i) {
    // Counts the days down, so expenses are newest first without a reversal: of 10,000, the first
    // falls on day 1825 and the last on day 0.
    const std::string date = dateOfDay(static_cast<int>(size.expenses - 1 - i) * kDays / static_cast<int>(size.expenses));
    expenses.push_back(makeRecord({{"id", g.id("exp", i)}, {"date", date}, {"category", g.pick(kExpenseCats)},
                                   {"amount", g.money(100, 25000)}, {"note", "Paid by cash"}, {"mode", "cash"}}));
  }

  Json profile = emptyBusinessProfile();
  profile["name"] = "Deshmukh Distributors";
  profile["owner"] = "Suresh Deshmukh";
  profile["type"] = "wholesale";
  // Begins with the same 27 that the cgst-sgst invoices above carry as their place of supply.
  profile["gstin"] = "27AAPFU0939F1ZV";
  profile["address"] = "Plot 12, Market Yard, Pune 411037";
  profile["gstStatus"] = "registered";

  // The lists are moved in, so the counts come from size. invoiceSeq is one past the last number
  // used: 50001 after INV-50000.
  return initialState().with({
      {"business", Field::of(std::move(profile))},
      {"products", Field::of(makeList(std::move(products)))},
      {"contacts", Field::of(makeList(std::move(contacts)))},
      {"invoices", Field::of(makeList(std::move(invoices)))},
      {"sales", Field::of(makeList(std::move(sales)))},
      {"expenses", Field::of(makeList(std::move(expenses)))},
      {"invoiceSeq", Field::of(Json(size.invoices + 1))},
  });
}

}  // namespace brisko::bench
