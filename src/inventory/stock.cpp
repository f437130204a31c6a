/*
 * Applies stock movements to item records and works out the figures shown from stock. applyMove
 * computes the new total first, then writes the log entry, the godown entry and, for batch-tracked
 * items, the batches, all into one rebuilt item. transferMove shares the log helpers but shifts
 * goods between godowns and leaves the total alone. The remaining functions only read records, and
 * where both Json and Value are accepted one template serves the two. Nothing is stored here: the
 * caller saves the returned item, and asks moveRefusal first because applyMove checks no range.
 */
#include "inventory/stock.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <set>

#include "core/dates.hpp"
#include "core/field_rules.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "inventory/item_read.hpp"
#include "inventory/quantity.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// Absorbs the noise of binary fractions: a need this small counts as met in applyMove, and a
// transfer may exceed the source by this much.
constexpr double kQtyTolerance = 1e-9;

// The movement code writes the same members by plain string, so a name changed here has to change
// there too.
const MemberName kId{"id"}, kName{"name"}, kCategory{"category"}, kStock{"stock"}, kCost{"cost"},
    kPrice{"price"}, kLowAt{"lowAt"}, kBatchTrack{"batchTrack"}, kBatches{"batches"}, kQty{"qty"}, kExp{"exp"},
    kNo{"no"}, kMrp{"mrp"};

// The member `key` of an item being rebuilt, moved out because the caller
// writes it back; `empty` when it is missing or of another kind than `empty`.
Json takeMember(Json& item, const char* key, Json empty) {
  // The key stays in the item with a moved-from value, so a caller that returned without writing
  // it back would lose the data. A member of the wrong kind is replaced by that write.
  auto it = item.find(key);
  if (it == item.end() || it->type() != empty.type()) return empty;
  return std::move(*it);
}

// The note "Counter" with batch "B7" becomes "Counter · Batch B7". It names the batch asked for,
// not the batches a sale ends up drawing from.
std::string withBatchNote(const std::string& note, const std::string& batch) {
  if (batch.empty()) return note;
  return note.empty() ? "Batch " + batch : note + " · Batch " + batch;
}

// Expects `delta` and `after` already rounded. The note is passed apart from the move because the
// caller may have added the batch to it or built it from a catalogue text.
Json logEntry(const StockMove& move, const MoveClock& at, double delta, double after, const std::string& note,
              const Said* noteSaid = nullptr) {
  Json e = Json::object();
  e["date"] = move.date.empty() ? at.today : move.date;
  e["time"] = move.time.empty() ? at.time : move.time;
  e["delta"] = delta;
  e["reason"] = move.reason;
  if (!note.empty()) e["note"] = note;
  // A note the program wrote keeps its catalogue text too, so the history
  // says it in the reader's language; a typed note is only ever the typed text.
  if (noteSaid) e["noteSaid"] = noteSaid->json();
  e["after"] = after;
  return e;
}

void appendLog(Json& item, Json entry) {
  Json log = takeMember(item, "stockLog", Json::array());
  // Makes room before adding, oldest entries first: a full log of 40 loses 40 + 1 - 40 = 1 entry,
  // and a stored log of 45 loses 6, so 40 remain after the push either way.
  if (log.size() + 1 > kStockLogLimit)
    log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() + 1 - kStockLogLimit));
  log.push_back(std::move(entry));
  item["stockLog"] = std::move(log);
}

// A number kept as an integer when whole, as JSON.stringify would print it anyway.
Json qtyJson(double q) { return Json(q); }

// All batches with stock, plus the last few emptied ones.
Json keepBatches(const Json& batches) {
  // A missing or negative qty counts as emptied too. Indexes are collected in list order, so the
  // earliest entries in the list are the ones to go.
  std::vector<size_t> emptied;
  for (size_t i = 0; i < batches.size(); ++i)
    if (!(numOr0(batches[i], "qty") > 0)) emptied.push_back(i);
  std::set<size_t> dropped;
  // With 12 emptied batches and 10 kept, the first 2 are dropped; batches with stock are never in
  // this list.
  if (emptied.size() > kEmptiedBatchesKept)
    dropped.insert(emptied.begin(), emptied.end() - static_cast<std::ptrdiff_t>(kEmptiedBatchesKept));
  Json out = Json::array();
  for (size_t i = 0; i < batches.size(); ++i)
    if (!dropped.count(i)) out.push_back(batches[i]);
  return out;
}

// The first entry wins when two share a number. The pointer goes into the array, so it must not be
// used after a batch is added.
Json* findBatch(Json& batches, std::string_view no) {
  for (auto& b : batches)
    if (textField(b, "no") == no) return &b;
  return nullptr;
}

}  // namespace

// The quantity is tested before the resulting stock, so a bad entry is reported as such and not as
// a bad total.
std::optional<std::string> moveRefusal(const Value& item, double delta) {
  constexpr NumberRange kEitherWay{-kMaxQuantity, kMaxQuantity};
  if (auto why = numberRefusal("The quantity", delta, kEitherWay)) return why;
  const int p = precisionOf(item);
  return numberRefusal("Stock after the change", roundQty(numOr0(item, "stock") + delta, p), kEitherWay);
}

namespace {

template <class Batch>
bool expiredBatch(const Batch& batch, std::string_view today) {
  // Months written YYYY-MM sort as text in calendar order, so cutting today to 7 characters is
  // enough: during 2030-05 an exp of 2030-04 is expired and 2030-05 is not.
  const std::string exp = memberText(batch, kExp);
  return !exp.empty() && exp < today.substr(0, 7);
}

}  // namespace

bool isExpired(const Json& batch, std::string_view today) { return expiredBatch(batch, today); }
bool isExpired(const Value& batch, std::string_view today) { return expiredBatch(batch, today); }

MoveOutcome applyMove(Json item, const StockMove& move, const MoveClock& at) {
  const int p = precisionOf(item);
  const double oldStock = numOr0(item, "stock");
  // A NaN or infinite delta counts as 0: the move is still logged, but no such number reaches the
  // stock.
  const double delta = std::isfinite(move.delta) ? move.delta : 0;
  const double newStock = roundQty(oldStock + delta, p);

  // The stock log, godown stock and batches below are each read once and
  // written back, so they are moved out of the item rather than copied.
  MoveOutcome out{std::move(item), Json::array()};
  Json& next = out.item;
  next["stock"] = qtyJson(newStock);
  // Logged before any batch is drawn, so the entry holds only the batch asked for; the real split
  // is in `taken`.
  appendLog(next, logEntry(move, at, roundQty(delta, p), newStock, withBatchNote(move.note, move.batch)));

  if (!move.godown.empty()) {
    Json stockAt = takeMember(next, "stockAt", Json::object());
    // The godown entry stops at 0 while the total may go below it: a move of -5 on a stock of 4,
    // with 2 in this godown, leaves the total at -1 and the godown at 0.
    stockAt[move.godown] = std::max(0.0, roundQty(numOr0(stockAt, move.godown) + delta, p));
    next["stockAt"] = std::move(stockAt);
  }

  // Without batch tracking `taken` stays empty, even when the move names a batch.
  if (!truthy(field(next, "batchTrack"))) return out;
  Json batches = takeMember(next, "batches", Json::array());
  // Goods added without a batch number touch no batch. They raise the total only, and so count as
  // loose stock for a later sale.
  if (delta > 0 && !move.batch.empty()) {
    if (Json* held = findBatch(batches, move.batch)) {
      (*held)["qty"] = roundQty(numOr0(*held, "qty") + delta, p);
      // An expiry or MRP that is not given leaves the batch's stored one as it is.
      if (!move.exp.empty()) (*held)["exp"] = move.exp;
      if (!move.mrp.is_null()) (*held)["mrp"] = move.mrp;
    } else {
      Json fresh = {{"no", move.batch}};
      if (!move.exp.empty()) fresh["exp"] = move.exp;
      if (!move.mrp.is_null()) fresh["mrp"] = move.mrp;
      fresh["qty"] = roundQty(delta, p);
      batches.push_back(std::move(fresh));
    }
  } else if (delta < 0) {
    // What is still to be found, as a positive number. For a stock of 10 with batch A holding 4
    // and B 3, a move of -8 naming A takes 4 from A, then the 3 loose, then 1 from B; `taken` is A
    // 4 and B 1.
    double need = roundQty(-delta, p);
    double inBatches = 0;
    for (const auto& b : batches) inBatches += numOr0(b, "qty");
    // Uses the stock before the move, since the item already holds the new one. Expired batches
    // are counted in the sum, so their goods never pass for loose stock. The floor of 0 covers
    // batches that add up to more than the stock.
    const double loose = std::max(0.0, roundQty(oldStock - inBatches, p));
    std::map<std::string, size_t> takenAt;  // batch number -> index in `taken`
    // Lowers the batch and the need together and records the draw. Two batch entries with the same
    // number are merged into one `taken` row.
    auto take = [&](Json& b, double amount) {
      if (!(amount > 0)) return;
      b["qty"] = roundQty(numOr0(b, "qty") - amount, p);
      need = roundQty(need - amount, p);
      const std::string no = textField(b, "no");
      if (auto it = takenAt.find(no); it != takenAt.end()) {
        Json& t = out.taken[it->second];
        t["qty"] = roundQty(numOr0(t, "qty") + amount, p);
      } else {
        takenAt[no] = out.taken.size();
        out.taken.push_back({{"no", no}, {"qty", roundQty(amount, p)}});
      }
    };
    // A batch asked for by number is drawn from even when it has expired; the expiry test below
    // applies only to batches picked automatically.
    if (!move.batch.empty())
      if (Json* b = findBatch(batches, move.batch); b && numOr0(*b, "qty") > 0) take(*b, std::min(need, numOr0(*b, "qty")));
    // Loose goods leave no row in `taken`, so its quantities can add up to less than the move.
    if (need > kQtyTolerance) need = roundQty(need - std::min(need, loose), p);
    if (need > kQtyTolerance) {
      std::vector<size_t> order;
      for (size_t i = 0; i < batches.size(); ++i)
        if (numOr0(batches[i], "qty") > 0 && !isExpired(batches[i], at.today)) order.push_back(i);
      // The text "9999" sorts after ordinary YYYY-MM months, which puts batches without an expiry
      // last.
      auto expOf = [&](size_t i) {
        const std::string e = textField(batches[i], "exp");
        return e.empty() ? std::string("9999") : e;
      };
      // Sorts indexes, so the item's own batch order is kept, and batches with the same month are
      // drawn in that order.
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return expOf(a) < expOf(b); });
      for (size_t i : order) {
        if (!(need > kQtyTolerance)) break;
        take(batches[i], std::min(need, numOr0(batches[i], "qty")));
      }
    }
  }
  // Trimmed after the draw, so that batches emptied by this very move count among those kept.
  next["batches"] = keepBatches(batches);
  return out;
}

// `from` is tested first, so two empty names give the _from_main form.
Said transferSaid(std::string_view stem, const std::string& qty, const std::string& from, const std::string& to) {
  const std::string key(stem);
  if (from.empty()) return {key + "_from_main", {{"qty", qty}, {"to", to}}};
  if (to.empty()) return {key + "_to_main", {{"qty", qty}, {"from", from}}};
  return {key, {{"qty", qty}, {"from", from}, {"to", to}}};
}

std::optional<Json> transferMove(const Value& item, std::string_view from, std::string_view to, double qty,
                                 std::string_view fromName, std::string_view toName, const MoveClock& at) {
  const int p = precisionOf(item);
  const double q = roundQty(qty, p);
  // Tests the rounded quantity, so one that rounds to 0 is refused. Writing it as !(q > 0) refuses
  // NaN as well.
  if (!(q > 0) || from == to || q > stockIn(item, from) + kQtyTolerance) return std::nullopt;
  Json next = toJson(item);
  Json stockAt = takeMember(next, "stockAt", Json::object());
  // Main has no entry in `stockAt`, so a transfer with Main changes one entry only: 5 from Main to
  // a godown holding 2 sets that godown to 7 and leaves `stock` alone.
  if (!from.empty()) stockAt[std::string(from)] = roundQty(numOr0(stockAt, from) - q, p);
  if (!to.empty()) stockAt[std::string(to)] = roundQty(numOr0(stockAt, to) + q, p);
  next["stockAt"] = std::move(stockAt);
  StockMove move;
  move.reason = "adjust";
  const Said note = transferSaid("dt_note_transfer", jsNumberText(q), from.empty() ? "" : std::string(fromName),
                                 to.empty() ? "" : std::string(toName));
  // The log gets a delta of 0 and the unchanged total. The English text and the catalogue text are
  // both kept, and the move's empty date and time take the clock's.
  appendLog(next, logEntry(move, at, 0, roundQty(numOr0(item, "stock"), p), note.english(), &note));
  return next;
}

namespace {

template <class Item>
StockStatus statusOf(const Item& item) {
  if (!isProduct(item)) return StockStatus::Ok;
  const double stock = stockOf(item);
  // Tested before the low level, so an item with nothing left is out and not low. A lowAt of 0 or
  // none turns the low state off.
  if (stock <= 0) return StockStatus::Out;
  const double lowAt = numOr0(item, kLowAt);
  if (lowAt > 0 && stock <= lowAt) return StockStatus::Low;
  return StockStatus::Ok;
}

template <class Item>
Margin marginOfItem(const Item& item) {
  const double price = numOr0(item, kPrice);
  const double cost = numOr0(item, kCost);
  Margin m;
  m.abs = price - cost;
  // A price of 0 gives 0 percent and avoids the division. Selling below cost gives a negative
  // margin: price 80 and cost 100 make -20 and -25 percent.
  m.pct = price > 0 ? m.abs / price * 100 : 0;
  return m;
}

// Without a cost the margin is unknown, not the whole price.
template <class Item>
bool marginKnown(const Item& item) {
  return numOr0(item, kCost) > 0;
}

template <class Item>
Json marginShown(const Item& item) {
  if (!marginKnown(item)) return nullptr;
  return jsRound(marginOfItem(item).pct);
}

}  // namespace

StockStatus stockStatus(const Json& item) { return statusOf(item); }
StockStatus stockStatus(const Value& item) { return statusOf(item); }

const char* stockStatusKey(StockStatus s) {
  switch (s) {
    case StockStatus::Ok: return "ok";
    case StockStatus::Low: return "low";
    case StockStatus::Out: return "out";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new state is not handled.
  return "ok";
}

const char* stockStatusLabel(StockStatus s) {
  switch (s) {
    case StockStatus::Ok: return "In stock";
    case StockStatus::Low: return "Low stock";
    case StockStatus::Out: return "Out of stock";
  }
  return "In stock";
}

Margin marginOf(const Json& item) { return marginOfItem(item); }
Margin marginOf(const Value& item) { return marginOfItem(item); }
Json marginPctShown(const Json& item) { return marginShown(item); }
Json marginPctShown(const Value& item) { return marginShown(item); }
Json marginAmountShown(const Value& item) {
  return marginKnown(item) ? Json(round2(marginOfItem(item).abs)) : Json(nullptr);
}

InventoryValue inventoryValue(const Records& items) {
  InventoryValue v;
  for (size_t i = 0; i < items.size(); ++i) {
    prefetchAhead(items, i);
    const Value& item = *items[i];
    if (!isProduct(item) || isArchived(item)) continue;
    const double stock = stockOf(item);
    const double cost = numOr0(item, kCost);
    v.atCost += stock * cost;
    v.atRetail += stock * numOr0(item, kPrice);
    ++v.items;
    switch (stockStatus(item)) {
      case StockStatus::Low:
        ++v.low;
        v.blockedCost += stock * cost;
        break;
      case StockStatus::Out: ++v.out; break;
      case StockStatus::Ok: break;
    }
  }
  // Rounded once after the loop, so that rounding errors of single items do not add up.
  v.atCost = round2(v.atCost);
  v.atRetail = round2(v.atRetail);
  v.blockedCost = round2(v.blockedCost);
  return v;
}

Json inventoryValueJson(const InventoryValue& v) {
  return {{"atCost", v.atCost}, {"atRetail", v.atRetail}, {"items", v.items},
          {"low", v.low},       {"out", v.out},           {"blockedCost", v.blockedCost}};
}

// A date that cannot be parsed gives back its own first 7 characters, with no days added.
std::string monthAfterDays(std::string_view today, int days) {
  int y = 0, m = 0, d = 0;
  if (!parseISODate(today, y, m, d)) return std::string(today.substr(0, 7));
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  // The day may run past the month's end: 2030-01-20 plus 30 days is January 50, which timegm
  // turns into February 19, giving "2030-02". It reads the fields as UTC, so the machine's time
  // zone has no effect.
  tm.tm_mday = d + days;
  tm.tm_hour = 12;
  timegm(&tm);  // normalises the day overflow into month and year
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d", tm.tm_year + 1900, tm.tm_mon + 1);
  return buf;
}

Json expiringBatches(const Records& items, std::string_view today, int days) {
  const std::string cutoff = monthAfterDays(today, days);
  struct Row {
    std::string exp;
    Json row;
  };
  std::vector<Row> rows;
  for (size_t i = 0; i < items.size(); ++i) {
    prefetchAhead(items, i);
    const Value& item = *items[i];
    if (!truthy(member(item, kBatchTrack)) || isArchived(item)) continue;
    const Value* batches = member(item, kBatches);
    if (!batches || !batches->is_array()) continue;
    const double cost = numOr0(item, kCost);
    for (const Value& b : *batches) {
      const double qty = numOr0(b, kQty);
      const std::string exp = memberText(b, kExp);
      // The cutoff is a whole month, so a batch can be listed although its month ends later than
      // `days` from now. Batches already expired pass as well and are marked in the row.
      if (!(qty > 0) || exp.empty() || exp > cutoff) continue;
      Json row = {{"itemId", memberText(item, kId)}, {"name", memberText(item, kName)}, {"no", memberText(b, kNo)},
                  {"exp", exp},  {"qty", qty}, {"qtyText", fmtQty(qty, item)},
                  {"mrp", jsonOrNull(member(b, kMrp))},
                  {"value", round2(qty * cost)}, {"expired", isExpired(b, today)}};
      rows.push_back({exp, std::move(row)});
    }
  }
  // Batches of the same month stay in item order, then in batch order.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.exp < b.exp; });
  Json out = Json::array();
  for (auto& r : rows) out.push_back(std::move(r.row));
  return out;
}

Json overStock(const Json& lines, const Records& items) {
  std::vector<std::string> order;
  std::map<std::string, double> demand;
  if (lines.is_array())
    for (const auto& line : lines) {
      const std::string id = textField(line, "productId");
      const double qty = numOr0(line, "qty");
      if (id.empty() || !(qty > 0)) continue;
      // The map sorts by id, so the order of first appearance is kept apart for the answer.
      if (!demand.count(id)) order.push_back(id);
      // Added up before comparing, since lines can each fit and still be too much together: two
      // lines of 6 against a stock of 10 want 12.
      demand[id] += qty * lineFactor(line);
    }
  Json out = Json::array();
  for (const auto& id : order) {
    const Value* item = nullptr;
    for (const auto& r : items)
      if (memberTextIs(*r, kId, id)) {
        item = r.get();
        break;
      }
    if (!item || !isProduct(*item)) continue;
    const int p = precisionOf(*item);
    const double have = numOr0(*item, kStock);
    // Both sides are rounded before comparing, or 0.1 + 0.2 would count as more than a stock of
    // 0.3.
    const double want = roundQty(demand[id], p);
    if (want > roundQty(have, p))
      out.push_back({{"productId", id}, {"name", memberText(*item, kName)}, {"have", have}, {"want", want},
                     {"haveText", fmtQty(have, *item)}, {"wantText", fmtQty(want, *item)}});
  }
  return out;
}

std::vector<std::string> categoriesOf(const Records& items) {
  std::set<std::string> seen;
  for (size_t i = 0; i < items.size(); ++i) {
    prefetchAhead(items, i);
    const Value& item = *items[i];
    if (!isProduct(item)) continue;
    std::string c = trimText(memberText(item, kCategory));
    // The set removes duplicates and sorts by bytes, so "Tea" and "tea" stay two categories.
    // Archived products count here too.
    if (!c.empty()) seen.insert(std::move(c));
  }
  return {seen.begin(), seen.end()};
}

Json godownList(const Records& godowns) {
  // The empty id is the one StockMove and transferMove take to mean Main.
  Json out = Json::array({{{"id", ""}, {"name", "Main"}}});
  for (const auto& g : godowns) out.push_back({{"id", textField(*g, "id")}, {"name", textField(*g, "name")}});
  return out;
}

std::string godownName(const Records& godowns, std::string_view id) {
  if (id.empty()) return "Main";
  for (const auto& g : godowns)
    if (textField(*g, "id") == id) return textField(*g, "name");
  return "Main";
}

}  // namespace brisko
