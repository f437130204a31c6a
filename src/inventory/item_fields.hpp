#pragma once
// What the inventory stores and the limits of each field: the fields an item
// may be given (checked the same way for a new item, an edit, a bulk change
// and the item form) and the other texts the inventory keeps (categories,
// godown names, batch numbers and expiry months, movement notes). Every
// operation that stores one of them checks it here first, so a refusal names
// the field and nothing is stored.
//
// Every function here is pure.
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

// Quantity price slabs an item keeps, and the digits of an HSN/SAC code.
inline constexpr size_t kMaxPriceSlabs = 4;
inline constexpr size_t kHsnDigits = 8;

// GST rates an item may carry (the item form offers them).
const std::vector<double>& gstRateChoices();
// Units a pack may be counted in.
const std::vector<std::string>& packUnits();

enum class ItemFieldsFor {
  NewItem,  // addProduct: the name is required
  Edit,     // a patch: null removes an optional field
};

// The keys of the fields a caller may give an item, in the item's order.
const std::vector<std::string>& itemFieldKeys();

// The fields to store, or the sentence naming the first wrong one: a field
// the item does not have is refused; the core's own fields (id, dates, stock
// log, batches, godown stock, cost history) are left out, since only the core
// changes them; every value is checked against its field's rule (texts
// within their length, prices 0 to 1,00,00,00,000, stock 0 to
// 1,00,00,00,000: an item's stock is given as a count of what is there,
// never below zero).
Result<Json> checkedItemFields(const Json& fields, ItemFieldsFor use);

// The other texts the inventory stores.
enum class InventoryText { Category, GodownName, BatchNo, MoveNote };
// The text trimmed, or the sentence when it is too long or holds control characters.
Result<std::string> checkedInventoryText(InventoryText which, std::string_view text);
// An expiry month: empty, or "YYYY-MM".
Result<std::string> checkedExpiryMonth(std::string_view text);

}  // namespace brisko
