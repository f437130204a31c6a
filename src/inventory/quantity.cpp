/*
 * Turns the loosely typed fields of an item record into quantities and display text. Precision is
 * settled first, from the item, its unit or the loose flag, and the stock and formatting functions
 * round by it, so they agree on the number of decimals. Missing or unreadable fields fall back to
 * defaults instead of failing, and the records passed in are left unchanged.
 */
#include "inventory/quantity.hpp"

#include <algorithm>
#include <cmath>

#include "core/money.hpp"

namespace brisko {

namespace {

constexpr struct {
  const char* id;
  const char* label;
} kGroups[] = {{"count", "Count"}, {"weight", "Weight"}, {"volume", "Volume"}, {"length", "Length"}};

const char* groupLabel(std::string_view id) {
  for (const auto& g : kGroups)
    if (id == g.id) return g.label;
  return "";
}

constexpr double kPow10[] = {1, 10, 100, 1000, 10000};

}  // namespace

// Built once and kept for the whole run, so the pointers findUnit gives stay valid.
const std::vector<UnitInfo>& units() {
  static const std::vector<UnitInfo> table = {
      {"pcs", "pcs", "Pieces", 0, "count"},      {"packet", "pkt", "Packet", 0, "count"},
      {"box", "box", "Box", 0, "count"},         {"dozen", "dz", "Dozen (12)", 0, "count"},
      {"case", "case", "Case / Peti", 0, "count"}, {"bag", "bag", "Bag / Bori", 0, "count"},
      {"kg", "KG", "Kilogram", 3, "weight"},     {"g", "g", "Gram", 0, "weight"},
      {"l", "L", "Litre", 3, "volume"},          {"ml", "ml", "Millilitre", 0, "volume"},
      {"m", "m", "Metre", 2, "length"},          {"ft", "ft", "Feet", 2, "length"},
  };
  return table;
}

const UnitInfo* findUnit(std::string_view id) {
  for (const auto& u : units())
    if (id == u.id) return &u;
  return nullptr;
}

Json unitsJson() {
  Json list = Json::array();
  // Walks group by group, so units come out in the order of kGroups; a unit whose group is not in
  // kGroups would be left out.
  for (const auto& g : kGroups)
    for (const auto& u : units()) {
      if (std::string_view(u.group) != g.id) continue;
      list.push_back({{"id", u.id},
                      {"short", u.shortName},
                      {"label", u.label},
                      {"precision", u.precision},
                      {"group", u.group},
                      {"groupLabel", g.label},
                      {"pickerLabel", std::string(g.label) + " — " + u.label}});
    }
  Json groups = Json::array();
  for (const auto& g : kGroups) groups.push_back({{"id", g.id}, {"label", groupLabel(g.id)}});
  return {{"units", list}, {"groups", groups}};
}

// A null or empty kind counts as a product as well; a kind that is neither null nor text does not.
bool isProduct(const Json& item) {
  const Json* kind = field(item, "kind");
  return !kind || kind->is_null() || (kind->is_string() && (kind->get_ref<const std::string&>() == "product" ||
                                                            kind->get_ref<const std::string&>().empty()));
}

bool isArchived(const Json& item) {
  const Json* status = field(item, "status");
  return status && status->is_string() && status->get_ref<const std::string&>() == "archived";
}

int precisionOf(const Json& item) {
  // unitPrecision wins over the unit: 7 becomes 4 and -1 becomes 0. Clamping comes before the cast
  // so that a huge number cannot overflow the int.
  if (const Json* p = field(item, "unitPrecision"); p && p->is_number()) {
    const double v = p->get<double>();
    if (std::isfinite(v)) return static_cast<int>(std::clamp(jsRound(v), 0.0, 4.0));
  }
  if (const Json* u = field(item, "unit"); u && u->is_string())
    if (const UnitInfo* info = findUnit(u->get_ref<const std::string&>())) return info->precision;
  return truthy(field(item, "loose")) ? 3 : 0;
}

double roundQty(double x, int p) {
  // The clamp keeps the table index in range, so p = 6 rounds to 4 decimals.
  return money_detail::roundScaled(x, kNumberEpsilon, kPow10[std::clamp(p, 0, 4)]);
}

double numOr0(const Json& record, std::string_view key) {
  const Json* v = field(record, key);
  if (!v) return 0;
  const double d = v->is_number() ? v->get<double>() : jsNumber(*v);
  return std::isfinite(d) ? d : 0;
}

double stockOf(const Json& item) { return roundQty(numOr0(item, "stock"), precisionOf(item)); }

std::string unitShort(const Json& item) {
  if (const Json* u = field(item, "unit"); u && u->is_string())
    if (const UnitInfo* info = findUnit(u->get_ref<const std::string&>())) return info->shortName;
  return truthy(field(item, "loose")) ? "unit" : "pcs";
}

std::string fmtNumber(double qty, int precision) {
  const double q = roundQty(qty, precision);
  std::string text = toFixed(q, std::clamp(precision, 0, 4));
  // Zeros are dropped only after a decimal point: 1.500 becomes 1.5 and 2.000 becomes 2, while 100
  // stays whole.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return groupIndianDigits(text);
}

std::string fmtQty(double qty, const Json& item) { return fmtNumber(qty, precisionOf(item)) + " " + unitShort(item); }

// With a box of 12, a quantity of -30 pcs gives whole 2 and rest 6, shown as "-2 box + 6 pcs". The
// split works on the absolute value because the floor of -2.5 would be -3.
std::string fmtPacks(double qty, const Json& item) {
  const Json* pack = field(item, "pack");
  const double size = pack ? numOr0(*pack, "size") : 0;
  if (!(size > 1) || !(std::fabs(qty) >= size)) return fmtQty(qty, item);
  const int p = precisionOf(item);
  const double whole = std::floor(std::fabs(qty) / size);
  const double rest = roundQty(std::fabs(qty) - whole * size, p);
  const std::string packUnit = textField(*pack, "unit");
  const UnitInfo* info = findUnit(packUnit);
  std::string out = qty < 0 ? "-" : "";
  out += fmtNumber(whole, 0) + " " + (info ? info->shortName : packUnit);
  if (rest > 0) out += " + " + fmtQty(rest, item);
  return out;
}

// A missing, zero or negative packSize counts as 1, so the line moves its plain quantity.
double lineFactor(const Json& line) {
  const double size = numOr0(line, "packSize");
  return size > 0 ? size : 1;
}

double looseQty(const Json& item) {
  const int p = precisionOf(item);
  double inBatches = 0;
  if (const Json* batches = field(item, "batches"); batches && batches->is_array())
    for (const auto& b : *batches) inBatches += numOr0(b, "qty");
  // Batches of 4 and 7 against a stock of 10 leave -1, which becomes 0.
  return std::max(0.0, roundQty(numOr0(item, "stock") - inBatches, p));
}

double stockIn(const Json& item, std::string_view godownId) {
  const int p = precisionOf(item);
  const Json* at = field(item, "stockAt");
  if (!godownId.empty()) return at ? roundQty(numOr0(*at, godownId), p) : 0;
  // Main has no entry of its own here: stock 10 with 6 and 5 in named godowns leaves -1 for it.
  double named = 0;
  if (at && at->is_object())
    for (const auto& [id, q] : at->items()) named += q.is_number() ? q.get<double>() : 0;
  return roundQty(numOr0(item, "stock") - named, p);
}

}  // namespace brisko
