/*
 * Turns the loosely filled fields of an item or document line into quantities, precisions and
 * display text. Each reader is written once as a template and offered through thin overloads for
 * Json and Value, so a stored item and one being built go through the same code. The precision
 * worked out from an item decides how its stock is rounded and printed, and the unit table
 * supplies both that precision and the short name when the item gives only a unit.
 */
#include "inventory/quantity.hpp"

#include <algorithm>
#include <cmath>

#include "core/money.hpp"
#include "inventory/item_read.hpp"

namespace brisko {

namespace {

// The order here is the order of groups in unitsJson, and the units are listed group by group in
// it. A unit whose group has no entry here would be left out of that list.
constexpr struct {
  const char* id;
  const char* label;
} kGroups[] = {{"count", "Count"}, {"weight", "Weight"}, {"volume", "Volume"}, {"length", "Length"}};

const char* groupLabel(std::string_view id) {
  for (const auto& g : kGroups)
    if (id == g.id) return g.label;
  return "";
}

// Indexed by precision, so it has to reach the highest one allowed. A fifth decimal would need
// another entry here and a wider clamp in precisionOfItem, roundQty and fmtNumber.
constexpr double kPow10[] = {1, 10, 100, 1000, 10000};

}  // namespace

const std::vector<UnitInfo>& units() {
  // Built on the first call and kept until the program ends, which is why findUnit can hand out
  // pointers into it.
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
  for (const auto& g : kGroups)
    for (const auto& u : units()) {
      // The string_view makes this compare the text; two const char* would compare addresses.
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

namespace {

const MemberName kKind{"kind"}, kStatus{"status"}, kUnitPrecision{"unitPrecision"}, kUnit{"unit"},
    kLoose{"loose"}, kStock{"stock"}, kPack{"pack"}, kSize{"size"}, kPackSize{"packSize"}, kBatches{"batches"},
    kQty{"qty"}, kStockAt{"stockAt"};

template <class Item>
bool productOf(const Item& item) {
  // A missing, null or empty kind counts as product. A kind that is not a string, such as a
  // number, does not.
  const auto* kind = member(item, kKind);
  return !kind || kind->is_null() || (kind->is_string() && (textOf(kind) == "product" || textOf(kind).empty()));
}

template <class Item>
bool archivedOf(const Item& item) {
  return textOf(member(item, kStatus)) == "archived";
}

template <class Item>
int precisionOfItem(const Item& item) {
  if (const auto* p = member(item, kUnitPrecision); p && p->is_number()) {
    const double v = p->template get<double>();
    // Rounds, then clamps, then casts: 2.6 gives 3, 9 gives 4 and -1 gives 0. The clamp comes
    // before the cast because a double too large for an int has no defined result. A non-finite
    // value falls through to the unit.
    if (std::isfinite(v)) return static_cast<int>(std::clamp(jsRound(v), 0.0, 4.0));
  }
  if (const auto* u = member(item, kUnit); u && u->is_string())
    if (const UnitInfo* info = findUnit(textOf(u))) return info->precision;
  return truthy(member(item, kLoose)) ? 3 : 0;
}

template <class Item>
double stockOfItem(const Item& item) {
  return roundQty(numOr0(item, kStock), precisionOfItem(item));
}

template <class Line>
double lineFactorOf(const Line& line) {
  const double size = numOr0(line, kPackSize);
  // A missing, zero or negative pack size counts as 1, so such a line moves its quantity
  // unchanged.
  return size > 0 ? size : 1;
}

template <class Item>
std::string unitShortOf(const Item& item) {
  if (const auto* u = member(item, kUnit); u && u->is_string())
    if (const UnitInfo* info = findUnit(textOf(u))) return info->shortName;
  return truthy(member(item, kLoose)) ? "unit" : "pcs";
}

template <class Item>
std::string fmtQtyOf(double qty, const Item& item) {
  return fmtNumber(qty, precisionOfItem(item)) + " " + unitShortOf(item);
}

// With a pack of 12 "box" and an item in "pcs", -26 gives whole 2 and rest 2, so the text is "-2
// box + 2 pcs". The sums use the absolute value because floor on -26 / 12 would give -3.
template <class Item>
std::string fmtPacksOf(double qty, const Item& item) {
  const auto* pack = member(item, kPack);
  const double size = pack ? numOr0(*pack, kSize) : 0;
  // The tests are negated so that a NaN also takes the plain form.
  if (!(size > 1) || !(std::fabs(qty) >= size)) return fmtQtyOf(qty, item);
  const int p = precisionOfItem(item);
  const double whole = std::floor(std::fabs(qty) / size);
  // Rounded to the item's precision, so that the error of the subtraction does not show up as a
  // remainder.
  const double rest = roundQty(std::fabs(qty) - whole * size, p);
  const std::string packUnit = memberText(*pack, kUnit);
  const UnitInfo* info = findUnit(packUnit);
  std::string out = qty < 0 ? "-" : "";
  // A pack unit that is not in the table is shown as it is written in the item.
  out += fmtNumber(whole, 0) + " " + (info ? info->shortName : packUnit);
  if (rest > 0) out += " + " + fmtQtyOf(rest, item);
  return out;
}

template <class Item>
double looseQtyOf(const Item& item) {
  const int p = precisionOfItem(item);
  double inBatches = 0;
  if (const auto* batches = member(item, kBatches); batches && batches->is_array())
    for (const auto& b : *batches) inBatches += numOr0(b, kQty);
  // Stock 10 with batches of 4 and 7 comes to -1 and is returned as 0.
  return std::max(0.0, roundQty(numOr0(item, kStock) - inBatches, p));
}

template <class Item>
double stockInOf(const Item& item, std::string_view godownId) {
  const int p = precisionOfItem(item);
  const auto* at = member(item, kStockAt);
  // An item without stockAt has nothing in a named godown, and all its stock is then in Main. With
  // stock 10 and named entries of 4 and 8, Main holds -2.
  if (!godownId.empty()) return at ? roundQty(numOr0(*at, godownId), p) : 0;
  double named = 0;
  if (at && at->is_object())
    for (const auto& [id, q] : at->items()) named += q.is_number() ? q.template get<double>() : 0;
  return roundQty(numOr0(item, kStock) - named, p);
}

}  // namespace

bool isProduct(const Json& item) { return productOf(item); }
bool isProduct(const Value& item) { return productOf(item); }
bool isArchived(const Json& item) { return archivedOf(item); }
bool isArchived(const Value& item) { return archivedOf(item); }
int precisionOf(const Json& item) { return precisionOfItem(item); }
int precisionOf(const Value& item) { return precisionOfItem(item); }

double roundQty(double x, int p) {
  // The clamp keeps the index inside kPow10 whatever precision is passed in.
  return money_detail::roundScaled(x, kNumberEpsilon, kPow10[std::clamp(p, 0, 4)]);
}

double numOr0(const Json& record, std::string_view key) { return numberOr0(field(record, key)); }
double numOr0(const Value& record, std::string_view key) { return numberOr0(field(record, key)); }

double stockOf(const Json& item) { return stockOfItem(item); }
double stockOf(const Value& item) { return stockOfItem(item); }

std::string unitShort(const Json& item) { return unitShortOf(item); }
std::string unitShort(const Value& item) { return unitShortOf(item); }

std::string fmtNumber(double qty, int precision) {
  const double q = roundQty(qty, precision);
  std::string text = toFixed(q, std::clamp(precision, 0, 4));
  // Zeros are dropped only behind a decimal point; without this test "100" would become "1".
  // "1250.50" ends as "1250.5", and "3.00" loses its point too.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // Has to follow the trimming, since a text like "-0.00" becomes "-0" only there.
  if (text == "-0") text = "0";
  return groupIndianDigits(text);
}

std::string fmtQty(double qty, const Json& item) { return fmtQtyOf(qty, item); }
std::string fmtQty(double qty, const Value& item) { return fmtQtyOf(qty, item); }
std::string fmtPacks(double qty, const Json& item) { return fmtPacksOf(qty, item); }
std::string fmtPacks(double qty, const Value& item) { return fmtPacksOf(qty, item); }

double lineFactor(const Json& line) { return lineFactorOf(line); }
double lineFactor(const Value& line) { return lineFactorOf(line); }

double looseQty(const Json& item) { return looseQtyOf(item); }
double looseQty(const Value& item) { return looseQtyOf(item); }
double stockIn(const Json& item, std::string_view godownId) { return stockInOf(item, godownId); }
double stockIn(const Value& item, std::string_view godownId) { return stockInOf(item, godownId); }

}  // namespace brisko
