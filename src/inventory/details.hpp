#pragma once
// Read-only views of one item, of the godowns and of a planned adjustment,
// worked out in the core so the page only lays them out.
//
// Every function here is pure.
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"
#include "core/state.hpp"

namespace brisko {

// The label of a movement reason ("Sold", "Stock in", ...); a movement of 0
// is a "Godown transfer".
std::string moveLabel(std::string_view reason, double delta);

// One item's details: {item, status, statusLabel, onShelf, onShelfPacks,
// costValue, marginPct, marginAbs, price, profitPerUnit, unitLabel,
// valueIfSold, warnAt (text or null for never), batches (with stock, earliest
// expiry first, each marked expired / expiresSoon), unbatched, godowns (when
// any exist), recentSales (first 5 sales with the item), soldQty, earned,
// history (newest first), historyCapped}. Null for an unknown id.
Json itemDetails(const State& state, std::string_view id, std::string_view today);

// What an adjustment of `qty` of kind purchase / return (adds) or wastage /
// adjust (removes), in `godown` ("" for Main), would do: {delta, after,
// afterText, overStock}. overStock is null unless a removal asks for more than
// is there: {where: "item" when the item's stock goes below zero, else
// "godown" when the godown holds less (the rest comes off Main) or "main" when
// Main holds less (Main goes below zero), godownId, have, want, haveText,
// wantText}. The move is still allowed; the screen asks before saving it.
Result<Json> adjustPreview(const State& state, std::string_view id, std::string_view kind, double qty,
                           std::string_view godown = "");

// The godown manager: Main and each godown with {id, name, itemsInStock,
// counter (counter sales take stock from here)}.
Json godownsView(const State& state);

}  // namespace brisko
