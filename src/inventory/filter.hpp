#pragma once
// The inventory list: which items a screen shows, in which order, with the
// figures, alerts and segment counts above it. The page shows what comes
// back and never filters or counts by itself.
//
// Every function here is pure.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/state.hpp"

namespace brisko {

struct InventoryFilter {
  std::string search;             // matched in "{name} {sku} {barcode} {supplier} {category}"
  std::string category = "all";   // exact (trimmed) unless "all"
  std::string status = "all";     // all, low, out, archived
  std::string sort = "recent";    // recent, name, stock, value, margin
  std::optional<std::string> godown;  // a chosen godown chip ("" is Main)
};

// DEFAULT_FILTER with the given fields laid over it; unknown values fall
// back to the defaults.
InventoryFilter inventoryFilterFrom(const Json& filter);
// The sort the sort button moves to next: recent, name, stock, value, margin, recent.
std::string nextSort(std::string_view sort);
std::string sortLabel(std::string_view sort);  // Recent, A to Z, Lowest, Value, Margin

// The products to list, in order. Only items of kind product; "archived"
// shows only archived items, any other status hides them; "low" and "out"
// keep items with that stock status; with a godown chosen, items with no
// stock there are left out. The items point into `items`' records.
std::vector<const Value*> filterInventory(const Records& items, const InventoryFilter& filter);

// The inventory screen's data: {rows (from offset, at most limit; each with
// its stock, pack and status texts), total, offset, limit, tracked, figures,
// alerts, segments, categories, godowns, filter, sortNext, sortLabel}.
// `filter` may also carry offset and limit (default 0 and 200).
Json inventoryView(const State& state, const Json& filter, std::string_view today);

// What the selection bar offers: {count, allArchived} for these ids.
Json inventorySelection(const State& state, const Json& ids);

}  // namespace brisko
