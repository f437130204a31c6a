/*
 * Takes the goods of a sale out of stock and puts them back when the sale is deleted. Both
 * directions gather product moves in a ProductsEdit, finish it, and then, for a restaurant, move
 * the recipe ingredients with opposite signs. The batches a line drew from are written into its
 * "taken" field, which the return reads later, so the caller has to keep the sale that
 * takeSaleStock returns and not the one it passed in.
 */
#include "inventory/sale_stock.hpp"

#include <map>
#include <string>
#include <vector>

#include "audit/audit.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "inventory/products_edit.hpp"
#include "inventory/quantity.hpp"

namespace brisko {

namespace {

// Subtracting batch quantities can leave a trace of rounding: 0.8 less 0.7 less 0.1 leaves about
// 8e-17, which must not be booked as a move.
constexpr double kLeftOver = 0.000000001;

bool isRestaurant(const Store& store, const FieldChanges& changes) {
  const Field& business = pendingField(store, changes, "business");
  return business.value && textField(*business.value, "workshop") == "restaurant";
}

// What a sale sold of one item, for the recipe ingredients.
struct SoldQty {
  std::string productId;
  double qty;
};

// The sale's lines, or one line made of an older single-product sale's productId and qty.
Json saleLines(const Json& sale) {
  if (const Json* lines = field(sale, "lines"); lines && lines->is_array()) return *lines;
  if (!textField(sale, "productId").empty())
    return Json::array({{{"productId", textField(sale, "productId")}, {"qty", numOr0(sale, "qty")}}});
  return Json::array();
}

// Changes every recipe ingredient of the sold items by sign x recipe qty x qty, 3 decimals.
void moveIngredients(Store& store, FieldChanges& changes, const std::vector<SoldQty>& sold, double sign) {
  const Field& recipesField = pendingField(store, changes, "recipes");
  if (!recipesField.value || !recipesField.value->is_object()) return;
  const Value& recipes = *recipesField.value;
  // Summed per ingredient before anything is written, so one shared by several recipes is changed
  // and rounded once. Taking 3 of a dish and 1 of another that each use 0.2 gives -0.8.
  std::map<std::string, double> change;
  for (const auto& [id, qty] : sold) {
    const Value* recipe = field(recipes, id);
    if (id.empty() || !(qty > 0) || !recipe || !recipe->is_array()) continue;
    for (const Value& part : *recipe) change[textField(part, "ingredientId")] += sign * numOr0(part, "qty") * qty;
  }
  if (change.empty()) return;
  // Works on a copy of the list, and a changed ingredient is replaced by a new record.
  Records next = *pendingList(store, changes, "ingredients");
  bool moved = false;
  for (auto& ing : next) {
    auto it = change.find(textField(*ing, "id"));
    if (it == change.end()) continue;
    Json copy = toJson(*ing);
    copy["stock"] = round3(numOr0(*ing, "stock") + it->second);
    ing = makeRecord(copy);
    moved = true;
  }
  // Ingredients that match none in the list leave `changes` untouched.
  if (moved) setChange(changes, "ingredients", Field::of(makeList(std::move(next))));
}

// Puts one line's stock back into `godown`: its `taken` batches first, then the rest without a batch.
void returnLine(ProductsEdit& products, const std::string& id, double qty, const Value* taken,
                const std::string& godown) {
  StockMove m;
  m.reason = "return";
  m.note = "Sale deleted";
  m.godown = godown;
  double rest = qty;
  if (taken && taken->is_array())
    for (const Value& t : *taken) {
      const double q = numOr0(t, "qty");
      if (!(q > 0)) continue;
      m.delta = q;
      m.batch = textField(t, "no");
      products.move(id, m);
      rest -= q;
    }
  if (rest > kLeftOver) {
    m.delta = rest;
    // The move is reused, so the last batch number has to go or the rest would be booked to that
    // batch.
    m.batch.clear();
    products.move(id, m);
  }
}

}  // namespace

Json takeSaleStock(Store& store, FieldChanges& changes, const Json& sale) {
  Json out = sale;
  Json lines = saleLines(sale);
  // An older sale without lines works on a made-up line, which is not written into the result. Its
  // return passes no batches, so the whole quantity goes back without one.
  const bool hasLines = field(sale, "lines") && sale["lines"].is_array();
  const std::string customer = trimText(textField(sale, "customer"));
  ProductsEdit products(store, changes);
  std::vector<SoldQty> sold;
  for (auto& line : lines) {
    const std::string id = textField(line, "productId");
    const double qty = numOr0(line, "qty");
    // Noted before the tests below, so an item that keeps no stock of its own can still use up
    // ingredients; moveIngredients makes its own checks.
    sold.push_back({id, qty});
    const Value* item = products.find(id);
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
    // `line` is a reference into `lines`, which is copied into the result after the loop.
    if (taken && !taken->empty()) line["taken"] = *taken;
  }
  products.finish();
  if (hasLines) out["lines"] = lines;
  if (isRestaurant(store, changes)) moveIngredients(store, changes, sold, -1);
  return out;
}

void returnSaleStock(Store& store, FieldChanges& changes, const Value& sale) {
  ProductsEdit products(store, changes);
  const std::string godown = textField(sale, "godownId");
  std::vector<SoldQty> sold;
  // Notes the sold quantity before testing the item, as takeSaleStock does, so both directions
  // give moveIngredients the same kind of list.
  auto putBack = [&](const std::string& id, double qty, const Value* taken) {
    sold.push_back({id, qty});
    const Value* item = products.find(id);
    // The same test as when the sale took the stock, so nothing taken is left unreturned.
    if (id.empty() || !(qty > 0) || !item || !isProduct(*item)) return;
    returnLine(products, id, qty, taken, godown);
  };
  if (const Value* lines = field(sale, "lines"); lines && lines->is_array()) {
    for (const Value& line : *lines) putBack(textField(line, "productId"), numOr0(line, "qty"), field(line, "taken"));
  } else if (const std::string id = textField(sale, "productId"); !id.empty()) {
    putBack(id, numOr0(sale, "qty"), nullptr);
  }
  products.finish();
  if (isRestaurant(store, changes)) moveIngredients(store, changes, sold, +1);
}

}  // namespace brisko
