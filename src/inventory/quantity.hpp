#pragma once
// Units and quantities of items.
//
// Quantities are numbers in the item's base unit, kept to the item's
// precision (0 to 4 decimals) by roundQty, which follows round2's epsilon
// rule so that 0.1 + 0.2 kg is 0.3 kg and never 0.30000000000000004.
//
// Every function here is pure.
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace brisko {

struct UnitInfo {
  const char* id;
  const char* shortName;  // what lists show
  const char* label;
  int precision;
  const char* group;  // count, weight, volume, length
};

// UNITS in picker order.
const std::vector<UnitInfo>& units();
// The unit with this id, or nullptr.
const UnitInfo* findUnit(std::string_view id);
// The unit table as JSON for the unit picker: {units: [{id, short, label,
// precision, group, groupLabel, pickerLabel}], groups: [{id, label}]}.
Json unitsJson();

// The item readers below take a stored item (a Value) or one being built (a
// Json: a movement's new item, the item form's record, an item the page
// sends); both read alike.

// Items of kind "product" (a missing kind counts as product) keep stock; services do not.
bool isProduct(const Json& item);
bool isProduct(const Value& item);
bool isArchived(const Json& item);
bool isArchived(const Value& item);

// The item's quantity precision: an explicit unitPrecision clamped to 0..4;
// else the unit's; else 3 for a loose item and 0 otherwise.
int precisionOf(const Json& item);
int precisionOf(const Value& item);
// 0 for a non-finite x; else round((x + Number.EPSILON) * 10^p) / 10^p.
double roundQty(double x, int p);
// A numeric field read as Number() does, a missing or unreadable one as 0.
double numOr0(const Json& record, std::string_view key);
double numOr0(const Value& record, std::string_view key);
// The item's stock rounded to its precision.
double stockOf(const Json& item);
double stockOf(const Value& item);

// The unit's short name; else "unit" for a loose item and "pcs" otherwise.
std::string unitShort(const Json& item);
std::string unitShort(const Value& item);
// The rounded quantity with Indian grouping and up to `precision` decimals
// (trailing zeros dropped), a space and unitShort: "1,250.5 KG".
std::string fmtQty(double qty, const Json& item);
std::string fmtQty(double qty, const Value& item);
// The number part of fmtQty: "1,250.5".
std::string fmtNumber(double qty, int precision);
// With a pack of size > 1 and |qty| >= size: "2 box + 2 pcs" (sign first for
// negatives, the remainder only when one is left); else fmtQty.
std::string fmtPacks(double qty, const Json& item);
std::string fmtPacks(double qty, const Value& item);
// A document line in packs moves qty x packSize base units.
double lineFactor(const Json& line);
double lineFactor(const Value& line);
// Stock that lies in no batch: stock - sum of batch quantities, never below 0.
double looseQty(const Json& item);
double looseQty(const Value& item);
// Stock in one godown: the named godown's entry, or for Main (empty id) the
// stock no named godown holds (which can be negative).
double stockIn(const Json& item, std::string_view godownId);
double stockIn(const Value& item, std::string_view godownId);

}  // namespace brisko
