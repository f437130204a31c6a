#pragma once
// The stock count's running tally. The tally lives with the screen while the
// program runs ({items: {itemId: counted}, unknown: {code: count}}); every
// step of counting comes here, which matches codes to items and works out
// the book stock and differences.
//
// Pure, apart from saving the count (saveStockCount in products.hpp).
#include "core/json.hpp"
#include "core/result.hpp"
#include "core/state.hpp"

namespace brisko {

// Applies one step to the tally and gives the new tally with its rows:
//   {scan: code}             adds 1 to the item whose barcode, else SKU,
//                            matches the code (trimmed, ignoring case), else to
//                            the code's "Not in your items" count;
//   {id, set: n}             sets a counted quantity (a number of 0 or more);
//   {id, step: +1 | -1}      one more or one less (never below 0);
//   {forget: code}           drops an unknown code;
//   {reset: true}            starts over;
//   null                     no change, just the rows.
// Result: {tally, matched (item id or null), rows: [{id, name, counted,
// countedText, book, bookText, diff, diffText, changed}], unknown: [{code,
// count}], changes (rows whose count differs from the books), counts ({id:
// counted}, what saveStockCount takes)}.
Result<Json> stockCount(const State& state, const Json& tally, const Json& step);

// Moves the tally of an unknown code to a newly created item.
Json moveUnknownToItem(const Json& tally, const std::string& code, const std::string& itemId);

}  // namespace brisko
