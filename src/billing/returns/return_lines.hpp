#pragma once
// What can come back against a bill: the lines it sold, how much of each is
// still returnable after earlier credit notes, and a request cut to that.
//
// Every function is pure. Quantities are rounded to 4 decimals, the finest
// an item may be sold in.
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace brisko {

// The lines of a counter sale as invoice lines, in order: each sale line
// (an older single-product sale: its product and qty) with its name, qty,
// the first batch it was taken from, and its tax-inclusive price turned
// into rate and gstRate: rate = price / (1 + gst / 100) to paise with the
// line's GST, so the returned tax is filed as it was sold, moved by a paisa
// when that brings the line's total back to what was paid. `products` give names and units a line lacks.
Json counterSaleLines(const Value& sale, const Records& products);
// An invoice's items, as billed.
Json invoiceLines(const Value& invoice);

// What each sold line can still take back: its qty minus what the earlier
// notes' items returned, matched by product (or lower-cased name), pack size
// and the free mark, and taken from matching lines in line order.
std::vector<double> returnableQty(const Json& sold, const Json& earlierNotes);

// A quantity as typed: only the digits and the first point count.
double typedQty(const Json& typed);

// The asked lines [{index, qty}] cut to what is returnable, each as a copy
// of its sold line with the qty coming back and its share of the line's
// discount (discount x returned / sold). Lines with nothing to return are
// left out. `index` gives each item's sold line; `over` is set when a qty
// above the limit was asked.
struct ClampedReturn {
  Json items = Json::array();
  std::vector<size_t> index;
  bool over = false;
};
ClampedReturn clampReturn(const Json& sold, const Json& earlierNotes, const Json& asked);

}  // namespace brisko
