#pragma once
// What the sales screen shows of the saved sales: the history list with its
// heading, the credit (udhar) list, and one sale opened. Pure: they read the
// state they are given.
#include <optional>
#include <string_view>

#include "core/json.hpp"
#include "core/state.hpp"

namespace brisko {

// At most this many sales are listed in the history.
inline constexpr size_t kSalesListed = 60;

// The product sales (those whose productId is not a service), newest first,
// at most 60, each with its buyer, quantity, profit, badge, paid and
// returned; the sum of their amounts; the credit tab's label; the
// counter's UPI address (null with no UPI id set); whether the business
// sells products (not only services), which decides what the new-sale key
// opens; and whether Scan & sell opens by itself on a touch screen (it
// sells products and some stocked product has a barcode).
Json salesView(const State& state);
// The counter's item tiles: {rows, total} of the products the inventory
// lists (kind product, not put aside), A to Z, the first `limit` of them,
// each with its price, margin in rupees (null without a cost) and stock.
// The screen asks for more as the person asks to see more, as the
// inventory list does: a distributor's thousands of tiles at once would
// hold up the whole screen.
inline constexpr size_t kCounterTilesShown = 200;
Json counterProducts(const State& state, size_t limit = kCounterTilesShown);
// The product sales still owed (saleBalance above 0), with their total.
Json creditView(const State& state);
// One sale opened, or nullopt for an unknown id.
std::optional<Json> saleDetail(const State& state, std::string_view id);

// True for a sale of goods: one whose productId names no service.
bool isProductSale(const Value& sale, const Records& products);
// The counter's UPI payment address for the business, or null without a UPI id.
Json counterUpiLink(const State& state, std::optional<double> amount = {});

}  // namespace brisko
