// The inventory's operations: items and their form, stock adjustments,
// godowns and transfers, categories, batches, bulk actions, the stock count,
// the list and detail views, the quantity helpers, and the pure part of the
// product database lookup.
//
// Stock movements themselves (applyMove, transferMove) are not offered to the
// page: the page never moves stock, it calls the operations that do.
#include <algorithm>
#include <cmath>

#include "bridge/registry.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "inventory/catalogue.hpp"
#include "inventory/count.hpp"
#include "inventory/details.hpp"
#include "inventory/filter.hpp"
#include "inventory/item_form.hpp"
#include "inventory/products.hpp"
#include "inventory/quantity.hpp"
#include "inventory/stock.hpp"

namespace brisko {

namespace {

template <class T>
Result<Json> toJson(Result<T> r) {
  if (!r.ok()) return Error{r.error()};
  return Json(std::move(r).value());
}

const Records& products(OpContext& c) { return *c.store.getState().list("products"); }

const CatalogueSource& sourceArg(const Args& a, size_t i) {
  const std::string key = a.text(i);
  for (const auto& s : catalogueSources())
    if (key == s.key) return s;
  throw ArgumentError("The product database must be one of: food, beauty.");
}

void registerQuantities(Registry& r) {
  r.add("units", [](OpContext&, const Args&) -> Result<Json> { return unitsJson(); });
  r.add("precisionOf", [](OpContext&, const Args& a) -> Result<Json> { return Json(precisionOf(a.at(0))); });
  r.add("roundQty", [](OpContext&, const Args& a) -> Result<Json> {
    const double p = a.number(1);
    return Json(roundQty(a.number(0), std::isfinite(p) ? static_cast<int>(std::clamp(p, 0.0, 4.0)) : 0));
  });
  r.add("unitShort", [](OpContext&, const Args& a) -> Result<Json> { return Json(unitShort(a.at(0))); });
  r.add("fmtQty", [](OpContext&, const Args& a) -> Result<Json> { return Json(fmtQty(a.number(0), a.at(1))); });
  r.add("fmtPacks", [](OpContext&, const Args& a) -> Result<Json> { return Json(fmtPacks(a.number(0), a.at(1))); });
  r.add("lineFactor", [](OpContext&, const Args& a) -> Result<Json> { return Json(lineFactor(a.at(0))); });
  r.add("looseQty", [](OpContext&, const Args& a) -> Result<Json> { return Json(looseQty(a.at(0))); });
  r.add("stockIn", [](OpContext&, const Args& a) -> Result<Json> { return Json(stockIn(a.at(0), a.text(1))); });
  r.add("stockStatus", [](OpContext&, const Args& a) -> Result<Json> {
    const StockStatus s = stockStatus(a.at(0));
    return Json{{"status", stockStatusKey(s)}, {"label", stockStatusLabel(s)}};
  });
  r.add("marginOf", [](OpContext&, const Args& a) -> Result<Json> {
    const Margin m = marginOf(a.at(0));
    return Json{{"abs", m.abs}, {"pct", m.pct}};
  });
  r.add("isExpired", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(isExpired(a.at(0), c.store.today()));
  });
  r.add("overStock", [](OpContext& c, const Args& a) -> Result<Json> {
    return overStock(a.at(0).is_null() ? Json::array() : a.array(0, "the document lines"), products(c));
  });
  r.add("gstRateChoices", [](OpContext&, const Args&) -> Result<Json> { return Json(gstRateChoices()); });
}

void registerViews(Registry& r) {
  r.add("inventoryView", [](OpContext& c, const Args& a) -> Result<Json> {
    return inventoryView(c.store.getState(), a.objectOrEmpty(0, "the filter"), c.store.today());
  });
  r.add("filterInventory", [](OpContext& c, const Args& a) -> Result<Json> {
    Json ids = Json::array();
    for (const Json* item : filterInventory(products(c), inventoryFilterFrom(a.objectOrEmpty(0, "the filter"))))
      ids.push_back(textField(*item, "id"));
    return ids;
  });
  r.add("inventorySelection", [](OpContext& c, const Args& a) -> Result<Json> {
    return inventorySelection(c.store.getState(), a.at(0).is_null() ? Json::array() : a.array(0, "the item ids"));
  });
  r.add("inventoryValue", [](OpContext& c, const Args&) -> Result<Json> {
    return inventoryValueJson(inventoryValue(products(c)));
  });
  r.add("expiringBatches", [](OpContext& c, const Args& a) -> Result<Json> {
    const double given = a.has(0) && !a.at(0).is_null() ? a.number(0) : 30;
    const int days = std::isfinite(given) ? static_cast<int>(std::clamp(given, 0.0, 3650.0)) : 30;
    return expiringBatches(products(c), c.store.today(), days);
  });
  r.add("categoriesOf", [](OpContext& c, const Args&) -> Result<Json> { return Json(categoriesOf(products(c))); });
  r.add("godownList", [](OpContext& c, const Args&) -> Result<Json> {
    return godownList(*c.store.getState().list("godowns"));
  });
  r.add("godownsView", [](OpContext& c, const Args&) -> Result<Json> { return godownsView(c.store.getState()); });
  r.add("itemDetails", [](OpContext& c, const Args& a) -> Result<Json> {
    return itemDetails(c.store.getState(), a.text(0), c.store.today());
  });
  r.add("adjustPreview", [](OpContext& c, const Args& a) -> Result<Json> {
    return adjustPreview(c.store.getState(), a.text(0), a.text(1), a.number(2));
  });
  r.add("itemFormHints", [](OpContext&, const Args& a) -> Result<Json> {
    return itemFormHints(a.objectOrEmpty(0, "the item form"));
  });
}

void registerItems(Registry& r) {
  r.add("addProduct", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(addProduct(c.store, a.object(0, "the new item")));
  });
  r.add("updateProduct", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(updateProduct(c.store, a.text(0), a.objectOrEmpty(1, "the changes")));
  });
  r.add("saveItemForm", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(saveItemForm(c.store, a.object(0, "the item form"), a.text(1)));
  });
  r.add("adjustStock", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(adjustStock(c.store, a.text(0), a.number(1), a.text(2), a.text(3), a.text(4), a.text(5)));
  });
  r.add("restoreStock", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(restoreStock(c.store, a.text(0), a.number(1), a.text(2), a.text(3)));
  });
  r.add("archiveProduct", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(archiveProduct(c.store, a.text(0), a.flag(1)));
  });
  r.add("deleteProduct", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(deleteProduct(c.store, a.text(0)));
  });
  r.add("bulkUpdateProducts", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(bulkUpdateProducts(c.store, a.array(0, "the item ids"), a.object(1, "the changes")));
  });
  r.add("bulkDeleteProducts", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(bulkDeleteProducts(c.store, a.array(0, "the item ids")));
  });
  r.add("renameCategory", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(renameCategory(c.store, a.text(0), a.text(1)));
  });
  r.add("removeCategory", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(removeCategory(c.store, a.text(0)));
  });
  r.add("tagBatch", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(tagBatch(c.store, a.text(0), a.text(1), a.text(2), a.number(3)));
  });
  r.add("writeOffBatch", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(writeOffBatch(c.store, a.text(0), a.text(1)));
  });
}

void registerGodowns(Registry& r) {
  r.add("saveGodown", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(saveGodown(c.store, a.text(0), a.text(1)));
  });
  r.add("deleteGodown", [](OpContext& c, const Args& a) -> Result<Json> {
    return Json(deleteGodown(c.store, a.text(0)));
  });
  r.add("transferStock", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(transferStock(c.store, a.text(0), a.text(1), a.text(2), a.number(3)));
  });
  r.add("setCounterGodown", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(setCounterGodown(c.store, a.text(0)));
  });
}

void registerCount(Registry& r) {
  r.add("stockCount", [](OpContext& c, const Args& a) -> Result<Json> {
    return stockCount(c.store.getState(), a.at(0), a.at(1));
  });
  r.add("saveStockCount", [](OpContext& c, const Args& a) -> Result<Json> {
    return toJson(saveStockCount(c.store, a.object(0, "the counted quantities")));
  });
  // "Add item" for a code that is not in the items: a product with that
  // barcode, the typed price, cost 0, stock 0 and no reorder level; the
  // code's tally moves to it.
  r.add("stockCountAddItem", [](OpContext& c, const Args& a) -> Result<Json> {
    const std::string code = trimText(a.text(1));
    if (code.empty()) return Error{"Type or scan a code."};
    const double price = a.number(3);
    if (!(price > 0)) return Error{"Selling price must be more than zero."};
    auto id = addProduct(c.store, {{"kind", "product"}, {"name", a.text(2)}, {"sku", ""}, {"barcode", code},
                                   {"price", price}, {"cost", 0}, {"stock", 0}, {"lowAt", 0}});
    if (!id.ok()) return Error{id.error()};
    const Json tally = moveUnknownToItem(a.at(0), code, id.value());
    auto view = stockCount(c.store.getState(), tally, nullptr);
    if (!view.ok()) return Error{view.error()};
    Json out = std::move(view).value();
    out["matched"] = id.value();
    return out;
  });
}

void registerCatalogue(Registry& r) {
  r.add("lookupRequests", [](OpContext&, const Args& a) -> Result<Json> { return lookupRequests(a.text(0)); });
  r.add("searchRequests", [](OpContext&, const Args& a) -> Result<Json> { return searchRequests(a.text(0)); });
  r.add("parseLookupAnswer", [](OpContext&, const Args& a) -> Result<Json> {
    auto hit = parseLookupAnswer(a.at(0), sourceArg(a, 1));
    return hit ? *hit : Json(nullptr);
  });
  r.add("parseSearchAnswer", [](OpContext&, const Args& a) -> Result<Json> {
    return parseSearchAnswer(a.at(0), sourceArg(a, 1));
  });
  r.add("rankSearchHits", [](OpContext&, const Args& a) -> Result<Json> {
    const double limit = a.has(2) && !a.at(2).is_null() ? a.number(2) : 8;
    return rankSearchHits(a.text(0), a.at(1), limit > 0 && limit < 1000 ? static_cast<size_t>(limit) : 8);
  });
  r.add("guessUnit", [](OpContext&, const Args& a) -> Result<Json> {
    auto g = guessUnit(a.text(0));
    return g ? *g : Json(nullptr);
  });
  r.add("suggestPrice", [](OpContext& c, const Args&) -> Result<Json> {
    auto p = suggestPrice(products(c));
    return p ? Json(*p) : Json(nullptr);
  });
  r.add("fieldsFromCatalogue", [](OpContext& c, const Args& a) -> Result<Json> {
    return fieldsFromCatalogue(a.object(0, "the product found"), products(c));
  });
}

}  // namespace

void registerInventoryOperations(Registry& r) {
  registerQuantities(r);
  registerViews(r);
  registerItems(r);
  registerGodowns(r);
  registerCount(r);
  registerCatalogue(r);
}

}  // namespace brisko
