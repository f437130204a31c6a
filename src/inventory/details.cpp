/*
 * Builds the page's JSON for one item, for a planned stock adjustment and for the list of godowns,
 * pairing most figures with a formatted text. itemDetails finds the item, then goes through its
 * batches, the godowns, the whole sales list and its stock log, and joins the results at the end.
 * adjustPreview turns the kind into a sign, works out the stock afterwards and, for removals, asks
 * removalShortfall whether enough is there. State is only read, so a preview can be repeated
 * freely.
 */
#include "inventory/details.hpp"

#include <algorithm>
#include <cmath>

#include "core/money.hpp"
#include "core/records.hpp"
#include "inventory/item_read.hpp"
#include "inventory/quantity.hpp"
#include "inventory/stock.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// Limits only the rows shown; the sold quantity and the earnings still add up every matching sale.
constexpr size_t kRecentSales = 5;

const MemberName kLines{"lines"}, kProductId{"productId"}, kQty{"qty"}, kPrice{"price"}, kAmount{"amount"};

// "2026-03" as "03/2026".
std::string expText(const std::string& exp) {
  // Only the length and the dash are checked, so a full date such as "2026-03-15" also gives
  // "03/2026". Text of another shape is returned unchanged.
  if (exp.size() >= 7 && exp[4] == '-') return exp.substr(5, 2) + "/" + exp.substr(0, 4);
  return exp;
}

// Read for every sale of the business, so by member numbers.
bool saleHasItem(const Value& sale, std::string_view id, double& qty, double& amount) {
  // A sale holds its items either in `lines` or directly on itself. When `lines` has entries they
  // alone decide, and the sale's own productId is not looked at. Lines of the same item add up: 2
  // at 50 and 1 at 40 give a quantity of 3 and an amount of 140.
  bool found = false;
  qty = amount = 0;
  if (const Value* lines = member(sale, kLines); lines && lines->is_array() && !lines->empty()) {
    for (const Value& line : *lines) {
      if (!memberTextIs(line, kProductId, id)) continue;
      found = true;
      qty += numOr0(line, kQty);
      amount += numOr0(line, kQty) * numOr0(line, kPrice);
    }
    return found;
  }
  if (memberTextIs(sale, kProductId, id)) {
    // A sale without lines carries its own amount, which is taken as it stands and not worked out
    // from a price.
    qty = numOr0(sale, kQty);
    amount = numOr0(sale, kAmount);
    return true;
  }
  return false;
}

std::string customerOf(const Value& sale) {
  const std::string c = trimText(textField(sale, "customer"));
  return c.empty() ? "Walk-in" : c;
}

// A removal of `want` that asks for more than the item (or the godown it is
// taken from) holds; null when there is enough.
Json removalShortfall(const Value& item, std::string_view godown, double want) {
  if (!isProduct(item)) return nullptr;
  const int p = precisionOf(item);
  auto shortfall = [&](const char* where, double have) -> Json {
    // Asking for exactly what is held is enough. The holding is rounded to the item's precision
    // first, so that floating-point residue does not raise a false shortfall.
    if (!(want > roundQty(have, p))) return nullptr;
    return {{"where", where},          {"godownId", std::string(godown)},  {"have", have},
            {"want", want},            {"haveText", fmtQty(have, item)}, {"wantText", fmtQty(want, item)}};
  };
  // The item's total is tested before the place, so a removal that exceeds both is reported as
  // "item". With 10 in all and 3 in the godown, a removal of 5 reports "godown" with 3 held, and
  // one of 12 reports "item" with 10 held.
  Json whole = shortfall("item", numOr0(item, "stock"));
  if (!whole.is_null()) return whole;
  return shortfall(godown.empty() ? "main" : "godown", stockIn(item, godown));
}

}  // namespace

std::string moveLabel(std::string_view reason, double delta) {
  // Tested before the reason, so a movement of 0 is a transfer whatever its reason says. Reasons
  // not listed below, "adjust" among them, read as "Correction".
  if (delta == 0) return "Godown transfer";
  if (reason == "opening") return "Opening stock";
  if (reason == "sale") return "Sold";
  if (reason == "purchase") return "Stock in";
  if (reason == "return") return "Returned";
  if (reason == "wastage") return "Wastage";
  return "Correction";
}

Json itemDetails(const State& state, std::string_view id, std::string_view today) {
  const RecordPtr found = findById(state.list("products"), id);
  if (!found) return nullptr;
  const Value& item = *found;
  const double stock = stockOf(item);
  const double cost = numOr0(item, "cost");
  const double price = numOr0(item, "price");
  const StockStatus status = stockStatus(item);
  const Margin margin = marginOf(item);
  const UnitInfo* unit = findUnit(textField(item, "unit"));
  // A unit that is not in the table is shown as "item".
  std::string unitLabel = unit ? unit->label : "item";
  std::transform(unitLabel.begin(), unitLabel.end(), unitLabel.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const double lowAt = numOr0(item, "lowAt");

  // Batches with stock, earliest expiry first (no expiry last).
  Json batches = Json::array();
  if (const Value* list = field(item, "batches"); list && list->is_array()) {
    // Expiries are text with the year first, so comparing them as text puts them in time order.
    // The sort and the expiresSoon test below both depend on that form.
    const std::string soonCutoff = monthAfterDays(today, 30);
    std::vector<const Value*> held;
    for (const Value& b : *list)
      if (numOr0(b, "qty") > 0) held.push_back(&b);
    auto expOf = [](const Value* b) {
      const std::string e = textField(*b, "exp");
      // "9999" sorts after any real year, which puts batches without an expiry last. Batches with
      // equal expiries keep their stored order, as the sort is stable.
      return e.empty() ? std::string("9999") : e;
    };
    std::stable_sort(held.begin(), held.end(), [&](const Value* a, const Value* b) { return expOf(a) < expOf(b); });
    for (const Value* b : held) {
      const std::string exp = textField(*b, "exp");
      // Keeps the two marks apart: an expired batch is not also marked as expiring soon.
      const bool expired = isExpired(*b, today);
      const double qty = numOr0(*b, "qty");
      batches.push_back({{"no", textField(*b, "no")},
                         {"exp", exp},
                         {"expText", exp.empty() ? "" : expText(exp)},
                         {"mrp", jsonOrNull(field(*b, "mrp"))},
                         {"qty", qty},
                         {"qtyText", fmtQty(qty, item)},
                         {"worth", round2(qty * cost)},
                         {"worthText", inr(qty * cost)},
                         {"expired", expired},
                         {"expiresSoon", !expired && !exp.empty() && exp <= soonCutoff}});
    }
  }

  // Stays null when no godown is stored, which tells the page that case apart from godowns that
  // hold nothing.
  Json godowns = nullptr;
  const Records& stored = *state.list("godowns");
  if (!stored.empty()) {
    godowns = Json::array();
    for (const auto& g : godownList(stored)) {
      const double here = stockIn(item, g["id"].get<std::string>());
      godowns.push_back({{"id", g["id"]}, {"name", g["name"]}, {"qty", here}, {"qtyText", fmtQty(here, item)}});
    }
  }

  Json recent = Json::array();
  double soldQty = 0, earned = 0;
  const Records& sales = *state.list("sales");
  // Sales are taken in list order and not sorted by date, so the recent ones are the first matches
  // in the list. The loop can't stop once the rows are full, because the totals need the remaining
  // sales.
  for (size_t i = 0; i < sales.size(); ++i) {
    prefetchAhead(sales, i);
    const Value& s = *sales[i];
    double qty = 0, amount = 0;
    if (!saleHasItem(s, id, qty, amount)) continue;
    soldQty += qty;
    earned += amount;
    if (recent.size() < kRecentSales)
      recent.push_back({{"saleId", textField(s, "id")},
                        {"date", textField(s, "date")},
                        {"qty", qty},
                        {"qtyText", fmtQty(qty, item)},
                        {"amount", round2(amount)},
                        {"amountText", inr(amount)},
                        {"customer", customerOf(s)}});
  }

  Json history = Json::array();
  size_t logSize = 0;
  if (const Value* log = field(item, "stockLog"); log && log->is_array()) {
    logSize = log->size();
    // Walks the log backwards. The index is unsigned, so it is tested before it is decremented: a
    // log of 3 visits 2, 1, 0, and an empty log is not entered.
    for (size_t n = logSize; n-- > 0;) {
      const Value& e = (*log)[n];
      const double delta = numOr0(e, "delta");
      history.push_back({{"date", textField(e, "date")},
                         {"time", textField(e, "time")},
                         {"delta", delta},
                         {"deltaText", (delta > 0 ? "+" : "") + fmtQty(delta, item)},
                         {"reason", textField(e, "reason")},
                         {"label", moveLabel(textField(e, "reason"), delta)},
                         {"note", textField(e, "note")},
                         {"noteSaid", jsonOrNull(field(e, "noteSaid"))},
                         {"after", numOr0(e, "after")},
                         {"afterText", fmtQty(numOr0(e, "after"), item)}});
    }
  }

  // The money numbers are rounded to two places here, while their texts are formatted from the
  // unrounded amounts. A log exactly at the limit already counts as capped.
  return {{"item", toJson(item)},
          {"status", stockStatusKey(status)},
          {"statusLabel", stockStatusLabel(status)},
          {"archived", isArchived(item)},
          {"onShelf", fmtQty(stock, item)},
          {"onShelfPacks", fmtPacks(stock, item)},
          {"costValue", round2(stock * cost)},
          {"costValueText", inr(stock * cost)},
          {"marginPct", marginPctShown(item)},
          {"marginAbs", round2(margin.abs)},
          {"priceText", inr(price)},
          {"profitPerUnitText", inr(margin.abs)},
          {"unitLabel", unitLabel},
          {"valueIfSold", round2(stock * price)},
          {"valueIfSoldText", inr(stock * price)},
          {"warnAt", lowAt > 0 ? Json(fmtQty(lowAt, item)) : Json(nullptr)},
          {"batchTrack", truthy(field(item, "batchTrack"))},
          {"batches", std::move(batches)},
          {"unbatched", looseQty(item)},
          {"unbatchedText", fmtQty(looseQty(item), item)},
          {"godowns", std::move(godowns)},
          {"recentSales", std::move(recent)},
          {"soldQty", soldQty},
          {"soldQtyText", fmtQty(soldQty, item)},
          {"earned", round2(earned)},
          {"earnedText", inr(earned)},
          {"history", std::move(history)},
          {"historyCapped", logSize >= kStockLogLimit}};
}

Result<Json> adjustPreview(const State& state, std::string_view id, std::string_view kind, double qty,
                           std::string_view godown) {
  const RecordPtr item = findById(state.list("products"), id);
  if (!item) return keyedError("ed_gone");
  // The sign comes from the kind alone, so "adjust" can only remove. An unknown kind is refused
  // before the quantity is looked at.
  double sign = 0;
  if (kind == "purchase" || kind == "return") sign = 1;
  else if (kind == "wastage" || kind == "adjust") sign = -1;
  else return keyedError("mv_err_kind");
  const int p = precisionOf(*item);
  // Rounded before the test, so 0.4 of an item counted in whole units becomes 0 and is refused. A
  // quantity that is not finite also becomes 0 and ends in the same error.
  const double q = std::isfinite(qty) ? roundQty(qty, p) : 0;
  if (!(q > 0)) return keyedError("iv_err_how_many");
  // Not held at 0: removing 5 from a stock of 3 gives -2, and overStock tells the page about it.
  const double after = roundQty(numOr0(*item, "stock") + sign * q, p);
  return Json{{"delta", sign * q},
              {"after", after},
              {"afterText", fmtQty(after, *item)},
              {"overStock", sign < 0 ? removalShortfall(*item, godown, q) : Json(nullptr)}};
}

Json godownsView(const State& state) {
  const Records& stored = *state.list("godowns");
  const Records& items = *state.list("products");
  const std::string counter = textField(state.value("business"), "counterGodownId");
  Json out = Json::array();
  for (const auto& g : godownList(stored)) {
    const std::string id = g["id"].get<std::string>();
    // Counts products with more than 0 in this godown, archived ones included. The product list is
    // walked once per godown.
    size_t n = 0;
    for (const auto& r : items)
      if (isProduct(*r) && stockIn(*r, id) > 0) ++n;
    out.push_back({{"id", id}, {"name", g["name"]}, {"itemsInStock", n}, {"counter", id == counter}});
  }
  return out;
}

}  // namespace brisko
