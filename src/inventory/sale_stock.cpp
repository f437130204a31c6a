/*
 * Turns one saved or deleted sale into stock movements gathered in `changes`. Both entry points
 * reduce the sale to a list of lines, run each usable line through a single ProductsEdit, and call
 * its finish once after the last move. Taking writes the batches drawn onto each line as `taken`;
 * returning reads that same list back, so the sale must be stored as takeSaleStock gave it for
 * goods to return to their own batches. A restaurant's recipe ingredients then move by the
 * opposite sign in each direction.
 */
#include "inventory/sale_stock.hpp"

#include <map>

#include "audit/audit.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "inventory/products_edit.hpp"
#include "inventory/quantity.hpp"

namespace brisko {

namespace {

// Subtracting batch quantities in floating point can leave dust: 0.8 - 0.7 - 0.1 comes to about
// 8e-17, which must not be logged as a movement of its own.
constexpr double kLeftOver = 0.000000001;

bool isRestaurant(const Store& store, const FieldChanges& changes) {
  const Field& business = pendingField(store, changes, "business");
  return business.value && textField(*business.value, "workshop") == "restaurant";
}

// The sale's lines, or one line made of an older single-product sale's productId and qty.
Json saleLines(const Json& sale) {
  if (const Json* lines = field(sale, "lines"); lines && lines->is_array()) return *lines;
  if (!textField(sale, "productId").empty())
    return Json::array({{{"productId", textField(sale, "productId")}, {"qty", numOr0(sale, "qty")}}});
  return Json::array();
}

// Changes every recipe ingredient of the sold items by sign x recipe qty x qty, 3 decimals.
void moveIngredients(Store& store, FieldChanges& changes, const Json& lines, double sign) {
  const Field& recipesField = pendingField(store, changes, "recipes");
  if (!recipesField.value || !recipesField.value->is_object()) return;
  const Json& recipes = *recipesField.value;
  // Summed per ingredient before any record is touched, so one shared by two dishes is rounded and
  // replaced once: 3 sold at 0.2 and 2 sold at 0.1 make a single change of 0.8.
  std::map<std::string, double> change;
  for (const auto& line : lines) {
    const std::string id = textField(line, "productId");
    const double qty = numOr0(line, "qty");
    const Json* recipe = field(recipes, id);
    if (id.empty() || !(qty > 0) || !recipe || !recipe->is_array()) continue;
    for (const auto& part : *recipe) change[textField(part, "ingredientId")] += sign * numOr0(part, "qty") * qty;
  }
  if (change.empty()) return;
  Records next = *pendingList(store, changes, "ingredients");
  bool moved = false;
  for (auto& ing : next) {
    auto it = change.find(textField(*ing, "id"));
    if (it == change.end()) continue;
    // The change goes into a copy wrapped as a new record, because the old one may still be held
    // by other lists.
    Json copy = *ing;
    copy["stock"] = round3(numOr0(*ing, "stock") + it->second);
    ing = makeRecord(std::move(copy));
    moved = true;
  }
  if (moved) setChange(changes, "ingredients", Field::of(makeList(std::move(next))));
}

}  // namespace

Json takeSaleStock(Store& store, FieldChanges& changes, const Json& sale) {
  Json out = sale;
  Json lines = saleLines(sale);
  // A sale without a lines array gets none added; the line made up for it serves only this call.
  const bool hasLines = field(sale, "lines") && sale["lines"].is_array();
  const std::string customer = trimText(textField(sale, "customer"));
  ProductsEdit products(store, changes);
  for (auto& line : lines) {
    const std::string id = textField(line, "productId");
    const double qty = numOr0(line, "qty");
    const Json* item = products.find(id);
    if (id.empty() || !(qty > 0) || !item || !isProduct(*item)) continue;
    StockMove m;
    m.delta = -qty;
    m.reason = "sale";
    if (!customer.empty() && customer != "Walk-in") m.note = customer;
    m.date = textField(sale, "date");
    m.time = textField(sale, "time");
    m.batch = trimText(textField(line, "batch"));
    m.godown = textField(sale, "godownId");
    auto taken = products.move(id, m);
    // Stock drawn from no batch is not in this list, which is why a return works out a remainder.
    if (taken && !taken->empty()) line["taken"] = *taken;
  }
  products.finish();
  if (hasLines) out["lines"] = lines;
  if (isRestaurant(store, changes)) moveIngredients(store, changes, lines, -1);
  return out;
}

void returnSaleStock(Store& store, FieldChanges& changes, const Json& sale) {
  const Json lines = saleLines(sale);
  ProductsEdit products(store, changes);
  for (const auto& line : lines) {
    const std::string id = textField(line, "productId");
    const double qty = numOr0(line, "qty");
    const Json* item = products.find(id);
    // The same test as when the sale took the stock, so nothing taken is left unreturned.
    if (id.empty() || !(qty > 0) || !item || !isProduct(*item)) continue;
    StockMove m;
    m.reason = "return";
    m.note = "Sale deleted";
    m.godown = textField(sale, "godownId");
    // What the `taken` batches do not account for. With qty 5 and taken 2 and 1, two batch returns
    // of 2 and 1 are made, then one of 2 without a batch.
    double rest = qty;
    if (const Json* taken = field(line, "taken"); taken && taken->is_array())
      for (const auto& t : *taken) {
        const double q = numOr0(t, "qty");
        if (!(q > 0)) continue;
        m.delta = q;
        m.batch = textField(t, "no");
        products.move(id, m);
        rest -= q;
      }
    if (rest > kLeftOver) {
      m.delta = rest;
      // The move is reused, so without this the remainder would be credited to the last batch
      // returned.
      m.batch.clear();
      products.move(id, m);
    }
  }
  products.finish();
  if (isRestaurant(store, changes)) moveIngredients(store, changes, lines, +1);
}

}  // namespace brisko
