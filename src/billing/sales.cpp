/*
 * Saves, changes and deletes sales together with the stock, invoice, buyer and activity log
 * changes that belong to them, and sums what a bill's recipes need. addSaleInto and deleteSaleInto
 * write into the caller's FieldChanges and read lists through pendingList, so they build on what
 * the same set already holds; addSale and deleteSale give them a fresh set and commit it.
 * updateSale and toggleReminder start from the committed state and commit by themselves.
 * checkRecipes works on its arguments alone.
 */
#include "billing/sales.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "audit/audit.hpp"
#include "billing/party/contacts.hpp"
#include "billing/tax.hpp"
#include "core/money.hpp"
#include "core/dates.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "inventory/products_edit.hpp"
#include "inventory/quantity.hpp"
#include "inventory/sale_stock.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// Shortens an id for the log texts; ids of six characters or fewer stay whole.
std::string lastSix(std::string_view id) { return std::string(id.size() > 6 ? id.substr(id.size() - 6) : id); }

// deleteSaleInto uses this as well, so the log names a buyer even for a sale stored with a blank
// customer.
std::string buyerOf(const std::string& customer) {
  const std::string name = trimText(customer);
  return name.empty() ? "Walk-in" : name;
}

Json saleEntry(const char* action, const std::string& id, const Said& summary) {
  return {{"action", action}, {"module", "sales"},          {"entityType", "sale"},
          {"entityId", id},   {"summary", summary.english()}, {"said", summary.json()},
          {"outcome", "success"}};
}

// Compares nothing but ids, so checkRecipes can use it for the ingredient list too. The result
// points into the list passed in.
const Value* productIn(const Records& products, std::string_view id) {
  if (id.empty()) return nullptr;
  for (const auto& p : products)
    if (textField(*p, "id") == id) return p.get();
  return nullptr;
}

// Step 3 of saving: line GST and the tax inside a counter sale, only for a
// business whose documents show GST.
void addCounterTax(const Store& store, const FieldChanges& changes, Json& sale) {
  Json* lines = sale.contains("lines") ? &sale["lines"] : nullptr;
  // A sale that brings its own tax keeps it, and its lines are not given rates here. `lines`
  // points into `sale`, so the loop below edits the sale itself.
  if (field(sale, "invoiceId") || field(sale, "tax") || !lines || !lines->is_array() || lines->empty()) return;
  const Field& business = pendingField(store, changes, "business");
  if (!showGstOnDocs(business.value ? *business.value : Value::emptyObject())) return;
  const Records& products = *pendingList(store, changes, "products");
  for (auto& line : *lines) {
    double gst = numOr0(line, "gst");
    // A gst of 0 counts as not given: the item's gstRate then takes its place if it is a number.
    if (!(gst > 0)) {
      const Value* item = productIn(products, textField(line, "productId"));
      const Value* rate = item ? field(*item, "gstRate") : nullptr;
      gst = rate && rate->is_number() ? rate->get<double>() : 0;
    }
    if (gst > 0) line["gst"] = gst;
  }
  // Runs after the loop because the lines handed over must already carry the rates filled in
  // above.
  const double tax = counterSaleTax(*makeRecord(*lines), numOr0(sale, "amount"));
  if (tax > 0) sale["tax"] = tax;
}

// A non-credit sale made by an invoice is paid at the counter of the
// invoice; its buyer is the invoice's party already.
bool savesBuyer(const Json& sale) {
  return !field(sale, "invoiceId") || textField(sale, "mode") == "credit";
}

}  // namespace

// Either sign is enough: the `returned` value on the sale, or a credit note with its id. The notes
// are searched only when the first says nothing.
bool saleHasReturns(const State& state, std::string_view id, const Value& sale) {
  if (numOr0(sale, "returned") > 0) return true;
  const Records& notes = *state.list("creditNotes");
  return std::any_of(notes.begin(), notes.end(), [&](const RecordPtr& n) { return textField(*n, "saleId") == id; });
}

std::string addSale(Store& store, Json sale) {
  FieldChanges changes;
  std::string id = addSaleInto(store, changes, std::move(sale));
  store.commit(changes);
  return id;
}

std::string addSaleInto(Store& store, FieldChanges& changes, Json sale) {
  const std::string id = store.newId("sale");
  sale = withNewId(id, sale);
  // Settled first because the log entry and saveBuyersInto further down read the customer from
  // `sale`.
  sale["customer"] = buyerOf(textField(sale, "customer"));
  // A sale rung up without its moment happened now; every list and report reads the date.
  if (textField(sale, "date").empty()) sale["date"] = store.today();
  if (textField(sale, "time").empty()) sale["time"] = nowHHMM(store.clock());
  if (textField(sale, "mode").empty()) sale["mode"] = "cash";
  // Amount and cost are written even when the caller left them out. Tax is touched only if it came
  // as a number, so a missing tax stays missing and addCounterTax can still work it out.
  for (const char* money : {"amount", "cost"}) sale[money] = round2(numOr0(sale, money));
  if (sale.contains("tax") && sale["tax"].is_number()) sale["tax"] = round2(sale["tax"].get<double>());

  const Field& business = pendingField(store, changes, "business");
  const std::string counter = business.value ? textField(*business.value, "counterGodownId") : "";
  // Must come before takeSaleStock, which is handed the sale with its godown.
  if (!field(sale, "godownId") && !field(sale, "invoiceId") && !counter.empty()) sale["godownId"] = counter;
  addCounterTax(store, changes, sale);

  // The sale that comes back replaces the one sent in, as its lines now hold the batches drawn in
  // `taken`. Storing the sale before this step would lose them, and a later delete needs them to
  // put stock back.
  sale = takeSaleStock(store, changes, sale);
  setChange(changes, "sales", Field::of(prepend(pendingList(store, changes, "sales"), makeRecord(sale))));
  appendAuditEntry(store, changes,
                   saleEntry("sale.create", id,
                             {"sl_aud_sale_created",
                              {{"id", lastSix(id)}, {"amount", inr(numOr0(sale, "amount"))},
                               {"customer", textField(sale, "customer")}}}));
  if (savesBuyer(sale)) saveBuyersInto(store, changes, Json::array({sale}));
  return id;
}

// Changes the sale record and the log only: stock, invoices and parties stay as they are, whatever
// the patch holds.
bool updateSale(Store& store, std::string_view id, const Json& patch) {
  const RecordPtr found = findById(store.getState().list("sales"), id);
  if (!found) return false;
  const Json before = toJson(*found);
  Json after = mergePatch(before, patch);
  for (const char* money : {"amount", "cost", "tax", "returned"})
    if (after.contains(money) && after[money].is_number()) after[money] = round2(after[money].get<double>());
  FieldChanges changes;
  // `next` is used below without a check because the same id was found in the same state above.
  auto next = replaceById(store.getState().list("sales"), id, [&](const Value&) { return after; });
  setChange(changes, "sales", Field::of(*next));
  Json entry = saleEntry("sale.update", std::string(id), {"sl_aud_sale_updated", {{"id", lastSix(id)}}});
  if (Json diff = computeAuditDiff(before, after); !diff.is_null()) entry["diff"] = std::move(diff);
  appendAuditEntry(store, changes, entry);
  store.commit(changes);
  return true;
}

Result<bool> deleteSaleInto(Store& store, FieldChanges& changes, std::string_view id) {
  // Holds on to the record, so its fields can still be read after it leaves the list.
  const RecordPtr sale = findById(pendingList(store, changes, "sales"), id);
  if (!sale) return false;
  // Refused before anything is written, so on this error the caller's change set is as it was
  // passed in.
  if (saleHasReturns(store.getState(), id, *sale)) return keyedError("sl_err_delete_returned");
  returnSaleStock(store, changes, *sale);
  setChange(changes, "sales", Field::of(*removeById(pendingList(store, changes, "sales"), id)));
  if (field(*sale, "invoiceId")) {
    // A copy of the list whose records are still shared with the state: an invoice to unlink is
    // replaced by a new record, not edited in place.
    Records invoices = *pendingList(store, changes, "invoices");
    bool unlinked = false;
    for (auto& inv : invoices) {
      if (textField(*inv, "saleId") != id) continue;
      Json copy = toJson(*inv);
      copy.erase("saleId");
      inv = makeRecord(copy);
      unlinked = true;
    }
    // Without a matching invoice the list stays out of the change set.
    if (unlinked) setChange(changes, "invoices", Field::of(makeList(std::move(invoices))));
  }
  appendAuditEntry(store, changes,
                   saleEntry("sale.delete", std::string(id),
                             {"sl_aud_sale_deleted",
                              {{"id", lastSix(id)}, {"amount", inr(numOr0(*sale, "amount"))},
                               {"customer", buyerOf(textField(*sale, "customer"))}}}));
  return true;
}

Result<bool> deleteSale(Store& store, std::string_view id) {
  FieldChanges changes;
  auto done = deleteSaleInto(store, changes, id);
  // An unknown id is a successful result holding false, so both checks are needed to commit only a
  // real deletion.
  if (done.ok() && done.value()) store.commit(changes);
  return done;
}

bool toggleReminder(Store& store, std::string_view id) {
  auto next = replaceById(store.getState().list("sales"), id, [](const Value& sale) {
    Json copy = toJson(sale);
    // A sale without the flag counts as not reminded, so the first call sets it to true.
    copy["reminderSent"] = !truthy(field(sale, "reminderSent"));
    return copy;
  });
  if (!next) return false;
  store.commit({{"sales", Field::of(*next)}});
  return true;
}

Json checkRecipes(const Json& lines, const Records& products, const Value* recipes, const Records& ingredients) {
  struct Need {
    double qty = 0;
    std::vector<std::string> items;
  };
  // Remembers ingredients as they first appear; the map alone would return them sorted by id.
  std::vector<std::string> order;
  std::map<std::string, Need> needs;
  if (lines.is_array() && recipes && recipes->is_object())
    for (const auto& line : lines) {
      const std::string id = textField(line, "productId");
      const double qty = numOr0(line, "qty");
      const Value* recipe = id.empty() ? nullptr : field(*recipes, id);
      if (!(qty > 0) || !recipe || !recipe->is_array()) continue;
      const Value* item = productIn(products, id);
      const std::string name = item ? textField(*item, "name") : textField(line, "name");
      for (const Value& part : *recipe) {
        const std::string ing = textField(part, "ingredientId");
        if (ing.empty()) continue;
        auto [it, fresh] = needs.try_emplace(ing);
        if (fresh) order.push_back(ing);
        // Adds up across lines: 2 of a dish using 0.15 and 1 of a dish using 0.1 need 0.4
        // together, which may be short even when each line alone is not.
        it->second.qty += numOr0(part, "qty") * qty;
        if (std::find(it->second.items.begin(), it->second.items.end(), name) == it->second.items.end())
          it->second.items.push_back(name);
      }
    }
  Json out = Json::array();
  for (const auto& ing : order) {
    const Value* found = productIn(ingredients, ing);
    const Need& n = needs[ing];
    // Both sides are rounded before comparing; otherwise a sum such as 0.1 + 0.2 would come out
    // just above a stock of 0.3 and report a shortage.
    const double need = round3(n.qty);
    // An ingredient missing from the list counts as none in stock, so it is reported under the
    // general name below.
    const double have = found ? round3(numOr0(*found, "stock")) : 0;
    if (!(need > have)) continue;
    std::string items;
    for (const auto& i : n.items) items += (items.empty() ? "" : ", ") + i;
    out.push_back({{"itemName", items},
                   {"ingredientName", found ? textField(*found, "name") : std::string("Ingredient")},
                   {"need", need},
                   {"have", have},
                   {"unit", found ? textField(*found, "unit") : std::string()}});
  }
  return out;
}

}  // namespace brisko
