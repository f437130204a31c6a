/*
 * Picks the sale ids out of a change list and fills in those sales' costs. The caller passes the
 * ids to the filling step after the changes are applied, since it looks the sales up in the state.
 * Each sale is edited as a JSON copy and rebuilt as a new record, so the state itself is only
 * read.
 */
#include "core/journal/staff_sale_costs.hpp"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "core/journal/change_format.hpp"
#include "core/money.hpp"

namespace brisko {

namespace {

double finiteOrZero(double x) { return std::isfinite(x) ? x : 0; }

using CostOf = std::unordered_map<std::string_view, double>;

// The keys are views into the product records' own text, so the map must not outlive them. For a
// repeated id the first product wins.
CostOf itemCosts(const State& state) {
  static const Key kId{"id"}, kCost{"cost"};
  CostOf costs;
  const List& products = state.list("products");
  costs.reserve(products->size());
  for (const RecordPtr& p : *products) {
    const Value* id = p ? p->find(kId) : nullptr;
    if (!id || !id->is_string()) continue;
    const Value* cost = p->find(kCost);
    costs.emplace(id->string(), cost ? finiteOrZero(jsNumber(*cost)) : 0.0);
  }
  return costs;
}

// Null and empty text count as zero too; unreadable text gives NaN, so such a sale is left alone.
bool costIsZero(const Value& sale) {
  const Value* cost = sale.find("cost");
  return !cost || jsNumber(*cost) == 0;
}

// Null means an unknown item, as distinct from a known one costing 0.
const double* costOfItem(const CostOf& costs, const Json& record) {
  const Json* id = field(record, "productId");
  if (!id || !id->is_string()) return nullptr;
  auto it = costs.find(id->get_ref<const std::string&>());
  return it == costs.end() ? nullptr : &it->second;
}

RecordPtr withCosts(const Value& stored, const CostOf& costs) {
  Json sale = toJson(stored);
  Json* lines = sale.contains("lines") ? &sale["lines"] : nullptr;
  if (lines && lines->is_array() && !lines->empty()) {
    double total = 0;
    for (Json& line : *lines) {
      if (!line.is_object()) continue;
      double cost = finiteOrZero(numberField(line, "cost"));
      if (const double* itemCost = costOfItem(costs, line)) {
        cost = *itemCost;
        line["cost"] = cost;
      }
      const double pack = numberField(line, "packSize");
      // Quantity 2 at cost 10 with packSize 12 adds 240; a missing packSize is NaN, fails the test
      // and counts as 1.
      total += finiteOrZero(numberField(line, "qty")) * cost * (pack > 0 ? pack : 1);
    }
    // Adding a member can move the others, so `lines` must not be used after this.
    sale["cost"] = round2(total);
  } else {
    const double* itemCost = costOfItem(costs, sale);
    const double qty = sale.contains("qty") ? finiteOrZero(numberField(sale, "qty")) : 1;
    sale["cost"] = round2((itemCost ? *itemCost : 0) * qty);
  }
  return makeRecord(sale);
}

}  // namespace

std::vector<std::string> insertedSaleIds(const Value& changes) {
  const ChangeKeys& keys = changeKeys();
  std::vector<std::string> ids;
  for (const Value& c : changes) {
    const Value* id = c.find(keys.id);
    if (id && c[keys.field] == "sales" && c.find(keys.value) && !c.find(keys.changed) && !c.find(keys.deleted))
      ids.emplace_back(id->string());
  }
  return ids;
}

FieldChanges fillStaffSaleCosts(const State& state, const std::vector<std::string>& saleIds) {
  if (saleIds.empty()) return {};
  static const Key kId{"id"};
  std::unordered_set<std::string_view> wanted(saleIds.begin(), saleIds.end());
  const List& sales = state.list("sales");
  Records next;
  CostOf costs;
  bool costsRead = false;
  for (size_t i = 0; i < sales->size() && !wanted.empty(); ++i) {
    const RecordPtr& sale = (*sales)[i];
    const Value* id = sale ? sale->find(kId) : nullptr;
    // The erase comes before the cost test, so a sale that already has a cost also counts as found
    // and the loop can stop early.
    if (!id || !id->is_string() || !wanted.erase(id->string()) || !costIsZero(*sale)) continue;
    if (!costsRead) {
      costs = itemCosts(state);
      costsRead = true;
    }
    RecordPtr filled = withCosts(*sale, costs);
    if (*filled == *sale) continue;
    // The list is copied at the first real change; an empty `next` means nothing has changed yet.
    if (next.empty()) next = *sales;
    next[i] = std::move(filled);
  }
  if (next.empty()) return {};
  return {{"sales", Field::of(makeList(std::move(next)))}};
}

}  // namespace brisko
