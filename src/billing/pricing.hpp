#pragma once
// Pricing a bill for a party: the rate list (tier) price, quantity slabs,
// the party's extra discount, and free goods earned by a product's scheme.
// The invoice form prices its lines through these.
//
// Every function is pure. Rates and discounts are rounded half-up to paise.
#include <string_view>

#include "core/json.hpp"

namespace brisko {

// The unit price of `product` for rate list `tier` at `qty` base units: the
// tier's price in `prices` (the plain `price` for retail, or when the tier's
// is missing or 0), then lowered by every slab with qty >= minQty whose
// price is above 0 and below the price so far.
double priceFor(const Json& product, std::string_view tier, double qty);

// Reprices every line that links a product and is not free: rate =
// priceFor(product, tier, (qty or 1) x packSize) x packSize; the party's
// extra discount, when above 0, becomes each such line's discPct (and its
// fixed discount goes), else discPct goes and a fixed discount stays only on
// a line that had no discPct. Then applyLineRules.
Json priceLines(const Json& lines, const Json& products, std::string_view tier, double extra);

// Drops the scheme lines (they are rebuilt here), gives every line with a
// discPct that is not free its discount = qty x rate x discPct / 100, then
// adds per product with a scheme {buy, free} the free units its billed
// lines earn: floor(base qty / buy) x free, as a line "{name} (free,
// {buy}+{free})" at rate 0 with the first line's HSN and GST rate, marked
// free and scheme.
Json applyLineRules(const Json& lines, const Json& products);

}  // namespace brisko
