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
#include "inventory/contract.hpp"
#include "inventory/count.hpp"
#include "inventory/details.hpp"
#include "inventory/filter.hpp"
#include "inventory/item_form.hpp"
#include "inventory/products.hpp"
#include "inventory/quantity.hpp"
#include "inventory/stock.hpp"
#include "inventory/undo.hpp"
#include "profile/contract.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

using namespace contract;

// The inventory screen needs the sales right; its views follow the fields
// they are worked out from.
Policy inventoryReads(std::vector<std::string> fields) { return reads(staffWith("sales"), std::move(fields)); }
// Asks for the same sales right as inventoryReads, so staff who can open these views can also run
// the operations that change them.
Policy inventoryChanges() { return changes(staffWith("sales")); }

// Expects the state to hold a products list, as the result is dereferenced at once. Read
// operations that call this name "products" in their policy, which is how their views follow the
// list.
const Records& products(OpContext& c) { return *c.store.getState().list("products"); }

// Gives nullptr for a key that matches no source, and callers have to test for it. The pointer
// reaches into the table from catalogueSources(), so that table must outlive the call.
const CatalogueSource* sourceNamed(const std::string& key) {
  for (const auto& s : catalogueSources())
    if (key == s.key) return &s;
  return nullptr;
}
// The keys are written out by hand, so a source added to catalogueSources() has to be added to
// this sentence as well.
constexpr const char* kUnknownSource = "The product database must be one of: food, beauty.";

// Returns a reference, so the fallback has to be static; a local array would be gone on return.
// Otherwise the result refers into `lines` and is good only as long as that argument.
const Json& listOrEmpty(const std::optional<In<DocumentLines>>& lines) {
  static const Json empty = Json::array();
  return lines ? lines->value : empty;
}

// The names in braces line up one to one with the lambda's parameters, leaving out a leading
// OpContext, so the two have to change together. Operations that depend on their arguments alone
// are marked pure(); one that reads the store needs a policy naming the fields it uses.
void registerQuantities(Registry& r) {
  r.op("units", {}, pure(), [] { return Out<UnitTable>(unitsJson()); });
  r.op("precisionOf", {"item"}, pure(), [](In<ItemPart> item) { return precisionOf(item.value); });
  r.op("roundQty", {"qty", "precision"}, pure(), [](double qty, double precision) {
    // The precision arrives as a double. A non-finite one becomes 0, and the rest are clamped
    // before the cast, which cuts off the fraction: 2.7 gives 2, 9 gives 4, -1 gives 0.
    return roundQty(qty, std::isfinite(precision) ? static_cast<int>(std::clamp(precision, 0.0, 4.0)) : 0);
  });
  r.op("unitShort", {"item"}, pure(), [](In<ItemPart> item) { return unitShort(item.value); });
  r.op("fmtQty", {"qty", "item"}, pure(), [](double qty, In<ItemPart> item) { return fmtQty(qty, item.value); });
  r.op("fmtPacks", {"qty", "item"}, pure(), [](double qty, In<ItemPart> item) { return fmtPacks(qty, item.value); });
  r.op("lineFactor", {"line"}, pure(), [](In<PackedLine> line) { return lineFactor(line.value); });
  r.op("looseQty", {"item"}, pure(), [](In<ItemPart> item) { return looseQty(item.value); });
  r.op("stockIn", {"item", "godownId"}, pure(),
       [](In<ItemPart> item, const std::string& godownId) { return stockIn(item.value, godownId); });
  r.op("stockStatus", {"item"}, pure(), [](In<ItemPart> item) {
    // Worked out once, so that the key and the label in the answer come from the same status.
    const StockStatus s = stockStatus(item.value);
    return Out<StockStatusView>(Json{{"status", stockStatusKey(s)}, {"label", stockStatusLabel(s)}});
  });
  r.op("marginOf", {"item"}, pure(), [](In<ItemPart> item) {
    const Margin m = marginOf(item.value);
    return Out<MarginView>(Json{{"abs", m.abs}, {"pct", m.pct}});
  });
  // Against today's date on this device's clock.
  r.op("isExpired", {"batch"}, device(),
       [](OpContext& c, In<ItemBatch> batch) { return isExpired(batch.value, c.store.today()); });
  // Omitted lines are read as an empty array, so the page can ask before the document has any.
  r.op("overStock", {"lines"}, inventoryReads({"products"}),
       [](OpContext& c, std::optional<In<DocumentLines>> lines) {
         return Out<OverStockLines>(overStock(listOrEmpty(lines), products(c)));
       });
  r.op("gstRateChoices", {}, pure(), [] { return Out<GstRates>(Json(gstRateChoices())); });
}

// Everything here only reads: the policies are inventoryReads or pure(), so a handler that starts
// to write needs inventoryChanges() instead. Optional filters, selections and forms are replaced
// by an empty object or array, which keeps the functions behind them free of a "not given" case.
void registerViews(Registry& r) {
  // Names godowns besides products, which filterInventory below does not, so this view also
  // follows a change to the godowns.
  r.op("inventoryView", {"filter"}, inventoryReads({"products", "godowns"}),
       [](OpContext& c, std::optional<In<contract::InventoryFilter>> filter) {
         return Out<InventoryView>(
             inventoryView(c.store.getState(), filter ? filter->value : Json::object(), c.store.today()));
       });
  r.op("filterInventory", {"filter"}, inventoryReads({"products"}),
       [](OpContext& c, std::optional<In<contract::InventoryFilter>> filter) {
         const auto chosen = inventoryFilterFrom(filter ? filter->value : Json::object());
         std::vector<std::string> ids;
         // Sends back ids and not whole items, in the order filterInventory gives them.
         for (const Value* item : filterInventory(products(c), chosen)) ids.push_back(textField(*item, "id"));
         return ids;
       });
  r.op("inventorySelection", {"ids"}, inventoryReads({"products"}), [](OpContext& c, std::optional<In<ItemIds>> ids) {
    return Out<InventorySelection>(inventorySelection(c.store.getState(), ids ? ids->value : Json::array()));
  });
  r.op("inventoryValue", {}, inventoryReads({"products"}),
       [](OpContext& c) { return Out<contract::InventoryValue>(inventoryValueJson(inventoryValue(products(c)))); });
  r.op("expiringBatches", {"days"}, inventoryReads({"products"}), [](OpContext& c, std::optional<double> days) {
    const double given = days.value_or(30);
    // A missing or non-finite number of days means 30. Others are clamped to 0..3650 and lose
    // their fraction: -5 gives 0, 7.9 gives 7 and 5000 gives 3650.
    const int within = std::isfinite(given) ? static_cast<int>(std::clamp(given, 0.0, 3650.0)) : 30;
    return Out<ExpiringBatches>(expiringBatches(products(c), c.store.today(), within));
  });
  r.op("categoriesOf", {}, inventoryReads({"products"}), [](OpContext& c) { return categoriesOf(products(c)); });
  r.op("godownList", {}, inventoryReads({"godowns"}),
       [](OpContext& c) { return Out<GodownEntries>(godownList(*c.store.getState().list("godowns"))); });
  // The counter's godown lives in the business profile.
  r.op("godownsView", {}, inventoryReads({"godowns", "products", "business"}),
       [](OpContext& c) { return Out<GodownRows>(godownsView(c.store.getState())); });
  r.op("itemDetails", {"id"}, inventoryReads({"products", "godowns", "sales"}),
       [](OpContext& c, const std::string& id) -> std::optional<Out<ItemDetails>> {
         Json details = itemDetails(c.store.getState(), id, c.store.today());
         // A null from itemDetails is passed on as no value, not as an error, so the page has to
         // expect an empty answer for an id.
         if (details.is_null()) return std::nullopt;
         return Out<ItemDetails>(std::move(details));
       });
  // An omitted godown is passed on as the empty id, the one stockIn reads as Main.
  r.op("adjustPreview", {"id", "kind", "qty", "godown"}, inventoryReads({"products"}),
       [](OpContext& c, const std::string& id, Choice<AdjustKind> kind, Amount qty,
          std::optional<std::string> godown) -> Result<Out<AdjustPreview>> {
         auto preview = adjustPreview(c.store.getState(), id, kind.value, qty.value, godown.value_or(""));
         // A refusal is handed back as it came, before value() is taken from the result.
         if (!preview.ok()) return preview.failure();
         return Out<AdjustPreview>(std::move(preview).value());
       });
  // Which field of the item form holds a save back, so the screen can show the sentence there.
  r.op("itemFormError", {"form", "editing"}, pure(),
       [](In<ItemForm> form, std::optional<bool> editing) -> std::optional<Out<FieldRefusal>> {
         // The flag is turned round on the way in: itemFormRefusal gets true when the form is not
         // editing. Leaving `editing` out therefore checks the form as a new item's.
         auto refusal = itemFormRefusal(form.value, !editing.value_or(false));
         // No value means that nothing holds the save back.
         if (!refusal) return std::nullopt;
         return Out<FieldRefusal>(Json{{"field", refusal->field}, {"error", refusal->error.message}});
       });
  // Takes a draft, or no form at all, whereas itemFormError requires a full ItemForm; the hints
  // can thus be asked for while the form is still being filled in.
  r.op("itemFormHints", {"form"}, pure(), [](std::optional<In<ItemFormDraft>> form) {
    return Out<ItemFormHints>(itemFormHints(form ? form->value : Json::object()));
  });
}

// These handlers hold no rules of their own. They fill in omitted arguments and hand the store to
// the function that makes the change, whose result goes back unaltered, so checks on items belong
// in those functions.
void registerItems(Registry& r) {
  r.op("addProduct", {"item"}, inventoryChanges(),
       [](OpContext& c, In<NewItem> item) { return addProduct(c.store, item.value); });
  r.op("updateProduct", {"id", "patch"}, inventoryChanges(),
       [](OpContext& c, const std::string& id, std::optional<In<ItemPatch>> patch) {
         return updateProduct(c.store, id, patch ? patch->value : Json::object());
       });
  // An omitted id reaches saveItemForm as the empty string, so that function cannot tell the two
  // apart.
  r.op("saveItemForm", {"form", "id"}, inventoryChanges(),
       [](OpContext& c, In<ItemForm> form, std::optional<std::string> id) {
         return saveItemForm(c.store, form.value, id.value_or(""));
       });
  // The change comes as a single delta, while adjustPreview takes a kind and a quantity. An
  // omitted reason, note, batch or godown is passed as an empty string.
  r.op("adjustStock", {"id", "delta", "reason", "note", "batch", "godown"}, inventoryChanges(),
       [](OpContext& c, const std::string& id, double delta, std::optional<Choice<StockReason>> reason,
          std::optional<std::string> note, std::optional<std::string> batch, std::optional<std::string> godown) {
         return adjustStock(c.store, id, delta, reason ? reason->value : "", note.value_or(""), batch.value_or(""),
                            godown.value_or(""));
       });
  // Stock put back without an audit entry of its own (a deleted bill's lines).
  r.op("restoreStock", {"id", "delta", "reason", "note"}, inventoryChanges(),
       [](OpContext& c, const std::string& id, double delta, std::optional<Choice<StockReason>> reason,
          std::optional<std::string> note) {
         return restoreStock(c.store, id, delta, reason ? reason->value : "", note.value_or(""));
       });
  // The flag is required, so the caller has to say which of the two states it wants; this is not a
  // toggle.
  r.op("archiveProduct", {"id", "archived"}, inventoryChanges(),
       [](OpContext& c, const std::string& id, bool archived) { return archiveProduct(c.store, id, archived); });
  r.op("deleteProduct", {"id"}, inventoryChanges(),
       [](OpContext& c, const std::string& id) { return deleteProduct(c.store, id); });
  // The patch has a contract type of its own, apart from updateProduct's ItemPatch. A field opened
  // up for one item is therefore not opened up for many at once.
  r.op("bulkUpdateProducts", {"ids", "patch"}, inventoryChanges(),
       [](OpContext& c, In<ItemIds> ids, In<BulkItemPatch> patch) {
         return bulkUpdateProducts(c.store, ids.value, patch.value);
       });
  r.op("bulkDeleteProducts", {"ids"}, inventoryChanges(),
       [](OpContext& c, In<ItemIds> ids) { return bulkDeleteProducts(c.store, ids.value); });
  r.op("renameCategory", {"from", "to"}, inventoryChanges(),
       [](OpContext& c, const std::string& from, const std::string& to) { return renameCategory(c.store, from, to); });
  r.op("removeCategory", {"name"}, inventoryChanges(),
       [](OpContext& c, const std::string& name) { return removeCategory(c.store, name); });
  // A batch is named by the item's id and the batch number together; it has no id of its own.
  r.op("tagBatch", {"id", "no", "exp", "qty"}, inventoryChanges(),
       [](OpContext& c, const std::string& id, const std::string& no, const std::string& exp, Amount qty) {
         return tagBatch(c.store, id, no, exp, qty.value);
       });
  // Takes no quantity: the caller names the batch, and how much is written off is settled in
  // writeOffBatch.
  r.op("writeOffBatch", {"id", "no"}, inventoryChanges(),
       [](OpContext& c, const std::string& id, const std::string& no) { return writeOffBatch(c.store, id, no); });
}

void registerGodowns(Registry& r) {
  // As in saveItemForm, an omitted id is passed as the empty string.
  r.op("saveGodown", {"name", "id"}, inventoryChanges(),
       [](OpContext& c, const std::string& name, std::optional<std::string> id) {
         return saveGodown(c.store, name, id.value_or(""));
       });
  r.op("deleteGodown", {"id"}, inventoryChanges(),
       [](OpContext& c, const std::string& id) { return deleteGodown(c.store, id); });
  // Both ends are required and neither has a default here, so the caller has to send `from` and
  // `to` even when one of them is empty.
  r.op("transferStock", {"id", "from", "to", "qty"}, inventoryChanges(),
       [](OpContext& c, const std::string& id, const std::string& from, const std::string& to, Amount qty) {
         return transferStock(c.store, id, from, to, qty.value);
       });
  // A setting of the business (its profile), kept with the business on
  // every device, not of this counter alone.
  r.op("setCounterGodown", {"id"}, inventoryChanges(),
       [](OpContext& c, const std::string& id) { return setCounterGodown(c.store, id); });
}

// The tally travels with each call: stockCount receives it together with a step and answers with a
// view, under a read policy. Only saveStockCount and stockCountAddItem are registered as changes.
void registerCount(Registry& r) {
  r.op("stockCount", {"tally", "step"}, inventoryReads({"products"}),
       [](OpContext& c, In<TallyOrNone> tally, In<StockCountStep> step) -> Result<Out<StockCountView>> {
         auto view = stockCount(c.store.getState(), tally.value, step.value);
         if (!view.ok()) return view.failure();
         return Out<StockCountView>(std::move(view).value());
       });
  r.op("saveStockCount", {"counts"}, inventoryChanges(),
       [](OpContext& c, In<StockCounts> counts) { return saveStockCount(c.store, counts.value); });
  // "Add item" for a code that is not in the items: a product with that
  // barcode, the typed price, cost 0, stock 0 and no reorder level; the
  // code's tally moves to it.
  r.op("stockCountAddItem", {"tally", "code", "name", "price"}, inventoryChanges(),
       [](OpContext& c, In<TallyOrNone> tally, const std::string& typedCode, const std::string& name,
          Amount price) -> Result<Out<StockCountView>> {
         // Trimmed before the test, so a code of nothing but spaces is refused. The same trimmed
         // code then becomes the barcode and is used to find the tally to move.
         const std::string code = trimText(typedCode);
         if (code.empty()) return keyedError("bc_err_code");
         // Refuses a price of 0, and being negated it refuses NaN too. Both checks stand before
         // addProduct, so a refusal here leaves the store as it was.
         if (!(price.value > 0)) return keyedError("ed_err_price");
         auto id = addProduct(c.store, {{"kind", "product"}, {"name", name}, {"sku", ""}, {"barcode", code},
                                        {"price", price.value}, {"cost", 0}, {"stock", 0}, {"lowAt", 0}});
         // The name is passed on as typed, and a refusal from addProduct ends the operation before
         // the tally is touched.
         if (!id.ok()) return id.failure();
         // Needs the id of the new item, so it can only follow a successful addProduct.
         const Json moved = moveUnknownToItem(tally.value, code, id.value());
         // The state is asked for again after addProduct, so that the view is worked out with the
         // new item in it. The step is null because the tally has already been changed above.
         auto view = stockCount(c.store.getState(), moved, nullptr);
         if (!view.ok()) return view.failure();
         Json out = std::move(view).value();
         // Tells the page which item the code now belongs to.
         out["matched"] = id.value();
         return Out<StockCountView>(std::move(out));
       });
}

// The lookup comes in two halves, with the sending left to the caller. lookupRequests and
// searchRequests work out what to ask; the parse operations then turn an answer into hits, and
// need to be told which source it came from.
void registerCatalogue(Registry& r) {
  r.op("lookupRequests", {"code"}, pure(),
       [](const std::string& code) { return Out<CatalogueRequests>(lookupRequests(code)); });
  r.op("searchRequests", {"query"}, pure(),
       [](const std::string& query) { return Out<CatalogueRequests>(searchRequests(query)); });
  // Has three outcomes: a failure for an unknown source, a success without a value when the answer
  // holds no hit, and a success with the hit.
  r.op("parseLookupAnswer", {"answer", "source"}, pure(),
       [](const Json& answer, Choice<CatalogueSourceKey> source) -> Result<std::optional<Out<CatalogueHit>>> {
         const CatalogueSource* from = sourceNamed(source.value);
         // Tested although `source` is already a Choice, since sourceNamed can give nullptr and
         // the pointer is dereferenced below.
         if (!from) return Error{kUnknownSource};
         auto hit = parseLookupAnswer(answer, *from);
         // The empty optional is spelled out so that it becomes the successful value of the Result
         // and not a failure.
         if (!hit) return std::optional<Out<CatalogueHit>>();
         return std::optional<Out<CatalogueHit>>(Out<CatalogueHit>(std::move(*hit)));
       });
  r.op("parseSearchAnswer", {"answer", "source"}, pure(),
       [](const Json& answer, Choice<CatalogueSourceKey> source) -> Result<Out<CatalogueHits>> {
         const CatalogueSource* from = sourceNamed(source.value);
         if (!from) return Error{kUnknownSource};
         return Out<CatalogueHits>(parseSearchAnswer(answer, *from));
       });
  r.op("rankSearchHits", {"query", "hits", "limit"}, pure(),
       [](const std::string& query, In<CatalogueHits> hits, std::optional<double> limit) {
         const double most = limit.value_or(8);
         // A limit of 0 or less, of 1000 or more, or NaN falls back to 8 and is not clamped: 5000
         // shows 8 hits, not 999. The range test also keeps the cast to size_t within bounds. A
         // fraction is cut off, so 2.9 gives 2.
         const size_t shown = most > 0 && most < 1000 ? static_cast<size_t>(most) : 8;
         return Out<CatalogueHits>(rankSearchHits(query, hits.value, shown));
       });
  r.op("guessUnit", {"text"}, pure(), [](const std::string& text) -> std::optional<Out<UnitGuess>> {
    auto guess = guessUnit(text);
    // A text that suggests no unit gives no value, so the caller has to choose its own default.
    if (!guess) return std::nullopt;
    return Out<UnitGuess>(std::move(*guess));
  });
  // From the other items' costs and margins; Scan & sell leaves out the
  // items carrying the code being priced.
  r.op("suggestPrice", {"exceptBarcode"}, inventoryReads({"products"}),
       [](OpContext& c, std::optional<std::string> exceptBarcode) {
         // Trimmed like the code in stockCountAddItem, so that stray spaces do not keep the
         // excepted code from matching. When omitted it is the empty string.
         return suggestPrice(products(c), trimText(exceptBarcode.value_or("")));
       });
  r.op("fieldsFromCatalogue", {"hit"}, inventoryReads({"products"}), [](OpContext& c, In<CatalogueHit> hit) {
    return Out<CatalogueFields>(fieldsFromCatalogue(hit.value, products(c)));
  });
}

}  // namespace

// The only function here that can be reached from outside. A new register function has to be
// called from it, or its operations are missing from the registry.
void registerInventoryOperations(Registry& r) {
  registerQuantities(r);
  registerViews(r);
  registerItems(r);
  registerGodowns(r);
  registerCount(r);
  registerCatalogue(r);
  // Product creation is the one action given a reversal here; the operations registered above get
  // none from this function.
  r.undoable("inventory.product_create", productCreateReversal());
}

}  // namespace brisko
