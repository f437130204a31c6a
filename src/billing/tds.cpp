/*
 * Turns payments recorded with mode "tds" into yearly lists of tax deducted at source, and works
 * out the quarter, the deposit date and the 194Q position of each supplier. The yearly lists share
 * one path: the year label becomes a date span, payments dated inside it are gathered, and their
 * amounts are added up per date, party and section. A label that gives no span yields an empty
 * array. The 194Q watch instead adds up the taxable value of a supplier's bills and sets the
 * deductions already made beside it.
 */
#include "billing/tds.hpp"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "billing/gstin.hpp"
#include "billing/party/ledger.hpp"
#include "billing/tax.hpp"
#include "core/dates.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "inventory/quantity.hpp"

namespace brisko {

namespace {

constexpr double k194QWatch = 4000000;  // listed from 40 lakh, so the shop sees it coming
constexpr double k194QLimit = 5000000;  // deducted on what is above 50 lakh
constexpr double k194QRate = 0.001;

// The dates of financial year `fy`, or false when it is no label.
struct YearSpan {
  std::string from, to;
  bool holds(std::string_view date) const {
    // Dates are compared as text, so both ends must be in year-month-day form. Anything after the
    // tenth character, such as a time, is ignored, and a shorter or empty date falls outside the
    // span.
    return date.size() >= 10 && date.substr(0, 10) >= from && date.substr(0, 10) <= to;
  }
};
bool spanOf(std::string_view fy, YearSpan& span) { return financialYearRange(fy, span.from, span.to); }

bool isTds(const Value& payment) { return textField(payment, "mode") == "tds"; }

// Rows keyed by date, party and section, added together.
class TdsRows {
 public:
  void add(const std::string& date, const std::string& party, const std::string& section, double amount) {
    // A new key starts at 0, so two payments of 100 and 50 on one day for the same party and
    // section become one row of 150.
    sums_[{date.substr(0, 10), party, section}] += amount;
  }
  // The map orders by date first, then party and section, so equal dates keep a fixed order.
  Json rows() const {
    Json out = Json::array();
    // Rounding happens once on each finished sum, not on each payment added.
    for (const auto& [key, amount] : sums_)
      out.push_back({{"date", std::get<0>(key)},
                     {"party", std::get<1>(key)},
                     {"section", std::get<2>(key)},
                     {"amount", roundPlain(amount)}});
    return out;
  }

 private:
  std::map<std::tuple<std::string, std::string, std::string>, double> sums_;
};

std::string nameById(const Records& list, std::string_view id) {
  // The first record with the id wins; an unknown id gives an empty name, and the row is still
  // listed.
  for (const auto& r : list)
    if (textField(*r, "id") == id) return textField(*r, "name");
  return {};
}

}  // namespace

const Json& tdsSections() {
  static const Json sections = Json::parse(R"j([
    {"code": "194Q", "label": "194Q · purchase of goods (0.1%)"},
    {"code": "194C", "label": "194C · contractor / transport (1% / 2%)"},
    {"code": "194J", "label": "194J · professional / technical (10% / 2%)"},
    {"code": "194H", "label": "194H · commission (2%)"},
    {"code": "194I", "label": "194I · rent (2% / 10%)"},
    {"code": "other", "label": "Other section"}])j");
  return sections;
}

std::string tdsSectionOf(const Value& payment) {
  const std::string s = trimText(textField(payment, "section"));
  // A payment with a blank section counts as 194Q, and so also counts towards the deductions in
  // watch194Q.
  return s.empty() ? "194Q" : s;
}

Json blankTds() { return {{"on", false}, {"section", "194Q"}, {"amount", ""}}; }

double tdsAmount(const Json& form) {
  if (!truthy(field(form, "on"))) return 0;
  const Json* amount = field(form, "amount");
  const double a = amount ? roundPlain(toNum(*amount)) : 0;
  // The comparison is false for NaN as well, so an unreadable or negative amount becomes 0.
  return a > 0 ? a : 0;
}

std::string fyOf(std::string_view date) { return financialYearLabel(date); }

std::string quarterOf(std::string_view date) {
  int y = 0, m = 0, d = 0;
  if (!parseISODate(date, y, m, d)) return {};
  // Indexed by month less one, with the year starting in April: May is index 4, Q1, and February
  // is index 1, Q4.
  static const char* const kQuarters[] = {"Q4", "Q4", "Q4", "Q1", "Q1", "Q1", "Q2", "Q2", "Q2", "Q3", "Q3", "Q3"};
  return kQuarters[m - 1];
}

std::string tdsDueDate(std::string_view month) {
  int y = 0, m = 0, d = 0;
  // A bare month such as "2025-05" gets a first day so that it parses as a date; a full date is
  // taken as it is.
  const std::string asDate = month.size() == 7 ? std::string(month) + "-01" : std::string(month);
  if (!parseISODate(asDate, y, m, d)) return {};
  // "2025-05" gives 2025-06-07, "2025-12" gives 2026-01-07 and "2025-03" gives 2025-04-30.
  char buf[40];
  // March closes the financial year, and its deposit is given until the end of April.
  if (m == 3)
    std::snprintf(buf, sizeof buf, "%04d-04-30", y);
  else if (m == 12)
    std::snprintf(buf, sizeof buf, "%04d-01-07", y + 1);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-07", y, m + 1);
  return buf;
}

Json tdsByCustomers(const Records& sales, const Records& parties, std::string_view fy) {
  YearSpan span;
  if (!spanOf(fy, span)) return Json::array();
  TdsRows rows;
  for (const auto& party : parties)
    if (const Value* pays = field(*party, "openingPayments"); pays && pays->is_array())
      for (const Value& p : *pays)
        if (isTds(p) && span.holds(textField(p, "date")))
          rows.add(textField(p, "date"), textField(*party, "name"), tdsSectionOf(p), numOr0(p, "amount"));
  for (const auto& sale : sales) {
    const Value* pays = field(*sale, "payments");
    if (!pays || !pays->is_array()) continue;
    std::string party;
    for (const Value& p : *pays) {
      // The payment's own date decides the year, so a payment made this year on an older sale is
      // included.
      if (!isTds(p) || !span.holds(textField(p, "date"))) continue;
      // The search through the parties runs only once a sale has a matching payment, and its
      // result is reused for the sale's later ones.
      if (party.empty()) {
        const Json buyer = {{"customer", textField(*sale, "customer")}, {"custPhone", textField(*sale, "custPhone")}};
        auto owner =
            std::find_if(parties.begin(), parties.end(), [&](const RecordPtr& c) { return isPartySale(*c, buyer); });
        // Using the party's saved name lets these amounts join its opening payments in one row; a
        // buyer with no party record keeps the name on the sale.
        party = owner != parties.end() ? textField(**owner, "name") : textField(*sale, "customer");
      }
      rows.add(textField(p, "date"), party, tdsSectionOf(p), numOr0(p, "amount"));
    }
  }
  return rows.rows();
}

Json tdsOnSuppliers(const Records& supplierPayments, const Records& suppliers, std::string_view fy) {
  YearSpan span;
  if (!spanOf(fy, span)) return Json::array();
  TdsRows rows;
  for (const auto& p : supplierPayments)
    if (isTds(*p) && span.holds(textField(*p, "date")))
      rows.add(textField(*p, "date"), nameById(suppliers, textField(*p, "supplierId")), tdsSectionOf(*p),
               numOr0(*p, "amount"));
  return rows.rows();
}

Json watch194Q(const Records& bills, const Records& suppliers, const Records& supplierPayments, std::string_view fy) {
  YearSpan span;
  if (!spanOf(fy, span)) return Json::array();
  struct Year {
    double value = 0, deducted = 0;
  };
  std::map<std::string, Year> by;
  for (const auto& bill : bills) {
    if (!span.holds(textField(*bill, "date"))) continue;
    const Value* items = field(*bill, "items");
    if (!items || !items->is_array()) continue;
    double taxable = 0;
    // Only the taxable value is used, which is the same for either tax type, so the type passed
    // here does not affect the sum.
    for (const Value& line : *items) taxable += lineTotals(line, TaxType::CgstSgst).taxable;
    by[textField(*bill, "supplierId")].value += taxable;
  }
  // Deductions under other sections are left out. A supplier with deductions but no bills in the
  // year has a value of 0 and is not listed.
  for (const auto& p : supplierPayments)
    if (isTds(*p) && tdsSectionOf(*p) == "194Q" && span.holds(textField(*p, "date")))
      by[textField(*p, "supplierId")].deducted += numOr0(*p, "amount");
  std::vector<std::pair<std::string, Year>> listed;
  for (auto& [id, year] : by) {
    year.value = roundPlain(year.value);
    if (year.value >= k194QWatch) listed.emplace_back(id, year);
  }
  // Largest purchases come first; equal values stay in the map's order of supplier id.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const auto& a, const auto& b) { return a.second.value > b.second.value; });
  Json out = Json::array();
  for (const auto& [id, year] : listed) {
    // A value of 6200000 is 1200000 over, so 1200 is due. Between the watch level and the limit,
    // both figures are 0.
    const double over = std::max(0.0, roundPlain(year.value - k194QLimit));
    out.push_back({{"supplierId", id},
                   {"supplier", nameById(suppliers, id)},
                   {"value", year.value},
                   {"over", over},
                   {"due", jsRound(over * k194QRate)},
                   {"deducted", roundPlain(year.deducted)}});
  }
  return out;
}

}  // namespace brisko
