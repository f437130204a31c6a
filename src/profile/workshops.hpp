#pragma once
// Industry workshops: the eight built-in workshop templates, the workshop a
// free business type maps to, the layout a profile chooses, and whether a
// profile is a jewellery business. Dashboards and menus pick their
// arrangement from these.
//
// Every function is pure and may be called from any thread.
#include <array>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace brisko {

// WORKSHOP_IDS: the built-in template ids, in table order.
inline constexpr std::array<std::string_view, 8> WORKSHOP_IDS = {
    "retail", "restaurant", "school", "coaching", "agency", "jewellery", "clinic", "salon"};
bool isWorkshopId(std::string_view id);

// The built-in template of `id` (else the retail one): {id, name, tagline,
// labels {items, addItem, stock}, modules, forTypes, features} and, for the
// restaurant and the agency, their own lists.
const Json& bundledTemplate(std::string_view id);

// The workshop a free business type maps to, ignoring case, first match
// wins: restaurant, clinic, salon, jewellery, coaching, school and agency
// words; else the template whose forTypes names the type exactly; else retail.
std::string workshopForType(std::string_view type);

// The layout a profile chooses: its workshop when that is coaching, school,
// jewellery, clinic or salon; else the workshop of its type when that is one
// of them; else "default".
std::string layoutFor(const Json& profile);
std::string layoutFor(const Value& profile);

// A jewellery business: workshop jewellery, a type naming jewellery, gold,
// silver, gems, ornaments, bullion, kundan or polki (or mapping to the
// jewellery workshop), or a jewellery configuration with rates or purities.
bool isJewelleryBiz(const Json& profile);
bool isJewelleryBiz(const Value& profile);

}  // namespace brisko
