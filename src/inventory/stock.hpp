#pragma once
// The stock-movement rule and the figures derived from stock.
//
// applyMove is the only way an item's stock changes: sales, purchases,
// returns, counts, imports and manual adjustments all build a StockMove and
// pass the item through it, so the number on the shelf is always the sum of
// the recorded movements. It returns a new item record; the caller replaces
// the old one (records are never changed in place).
//
// Every function here is pure.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "shell/texts.hpp"

namespace brisko {

// STOCK_LOG_LIMIT: movements kept on each item.
inline constexpr size_t kStockLogLimit = 40;
// Emptied batches kept after a move (all batches holding stock stay).
inline constexpr size_t kEmptiedBatchesKept = 10;

struct StockMove {
  double delta = 0;             // signed, in base units
  std::string reason = "adjust";  // opening, sale, purchase, return, wastage, adjust
  std::string note;
  std::string date;    // calendar date; empty: today
  std::string time;    // HH:MM; empty: now
  std::string batch;   // batch number asked for
  std::string exp;     // expiry month of a batch being added to
  Json mrp = nullptr;  // batch MRP being added, null when not given
  std::string godown;  // godown id; empty: no godown entry changes (Main)
};

// Today's date and the clock time the move is stamped with by default.
struct MoveClock {
  std::string today;  // YYYY-MM-DD
  std::string time;   // HH:MM
};

struct MoveOutcome {
  Json item;   // the item after the move
  Json taken;  // [{no, qty}]: what a negative move drew from each batch (applyMoveTaken)
};

// The movement rule: stock, stock log (last 40), the godown entry and, for
// batch-tracked items, the batches. A negative move takes from the named
// batch first, then from stock in no batch, then from unexpired batches by
// earliest expiry (no expiry last); expired batches are never taken by
// themselves, and whatever is still missing just lowers the stock.
//
// The item is taken as a Json because the new item is one: a stored item is
// converted once by the caller (toJson) and moved in, an item being built
// (a new item's opening stock, an edit) is moved in as it is.
MoveOutcome applyMove(Json item, const StockMove& move, const MoveClock& at);

// Why a movement of `delta` cannot be applied to `item`, or nullopt: the
// quantity is a number within 1,00,00,00,000 either way, and the stock after
// it stays within that too. Stock may go below zero (a sale of what was not
// counted in), never beyond what a number of stock can mean.
std::optional<std::string> moveRefusal(const Value& item, double delta);

// A batch is expired when it has an expiry month before the month of `today`
// (a batch expiring this month is still sold).
bool isExpired(const Json& batch, std::string_view today);
bool isExpired(const Value& batch, std::string_view today);

// A transfer said in the catalogue text `stem` ("Transfer {qty} {from} →
// {to}"), or `stem`_from_main / _to_main when an end is the Main godown
// (an empty name).
Said transferSaid(std::string_view stem, const std::string& qty, const std::string& from, const std::string& to);

// Moves `qty` between two godowns (empty id = Main) without changing the
// total and logs a movement of 0 with the transfer note.
// Refused (nullopt) when qty <= 0, from = to, or qty exceeds the source's
// stock by more than 1e-9.
std::optional<Json> transferMove(const Value& item, std::string_view from, std::string_view to, double qty,
                                 std::string_view fromName, std::string_view toName, const MoveClock& at);

enum class StockStatus { Ok, Low, Out };
// Services are always ok; a product at or below 0 is out, at or below a
// positive lowAt is low.
StockStatus stockStatus(const Json& item);
StockStatus stockStatus(const Value& item);
const char* stockStatusKey(StockStatus s);    // "ok", "low", "out"
const char* stockStatusLabel(StockStatus s);  // "In stock", "Low stock", "Out of stock"

struct Margin {
  double abs = 0;  // price - cost
  double pct = 0;  // abs / price x 100 when price > 0
};
Margin marginOf(const Json& item);
Margin marginOf(const Value& item);
// The margin in whole percent as screens show it; null while the item has no
// cost, since every price would otherwise read as a 100 % margin.
Json marginPctShown(const Json& item);
Json marginPctShown(const Value& item);
// The margin in rupees (price - cost, to the paisa), null on the same terms.
Json marginAmountShown(const Value& item);

struct InventoryValue {
  double atCost = 0, atRetail = 0;
  size_t items = 0, low = 0, out = 0;
  double blockedCost = 0;  // stock x cost of the low items
};
// Over active (not archived) products, stock rounded to each item's precision.
InventoryValue inventoryValue(const Records& items);
Json inventoryValueJson(const InventoryValue& v);

// The month "YYYY-MM" of `today` plus `days` days.
std::string monthAfterDays(std::string_view today, int days);
// Batches holding stock of active batch-tracked items that expire by the
// month of today + days: [{itemId, name, no, exp, qty, qtyText, mrp, value (qty x cost),
// expired}], earliest expiry first.
Json expiringBatches(const Records& items, std::string_view today, int days = 30);

// For document lines (qty x lineFactor per product, lines with qty > 0): each
// product whose demand exceeds its stock, as {productId, name, have, want}.
Json overStock(const Json& lines, const Records& items);

// Distinct trimmed non-empty categories of products, sorted.
std::vector<std::string> categoriesOf(const Records& items);

// Main (empty id) followed by the stored godowns: [{id, name}].
Json godownList(const Records& godowns);
// The godown's name; "Main" for an empty or unknown id.
std::string godownName(const Records& godowns, std::string_view id);

}  // namespace brisko
