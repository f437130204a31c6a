/*
 * Carries out inventory requests by checking the input, building changed records on copies and
 * handing the result to the store in one commit. Operations on items share a path: ProductsEdit
 * gathers new records over a FieldChanges, finish() writes the list into it, an audit entry
 * follows where the operation keeps one, and commit applies it all. Returning before commit drops
 * the pending work, so checks stand ahead of it. Changed product quantities go through applyMove,
 * called directly for a record still being built or through ProductsEdit::move for a listed one.
 * Pointers from find() die once their item is replaced, so names and old figures are read first.
 */
#include "inventory/products.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "audit/audit.hpp"
#include "core/field_rules.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "inventory/item_fields.hpp"
#include "inventory/products_edit.hpp"
#include "inventory/quantity.hpp"
#include "inventory/stock.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

constexpr size_t kCostHistoryKept = 12;
// Fields that only the movement rule may change.
constexpr const char* kStockFields[] = {"stock", "stockAt", "batches", "stockLog"};

// moveStock accepts only these words and joins the accepted one to "aud_sum_stock_" to form the
// summary key, so each word here is also part of a text key.
const char* const kReasons[] = {"opening", "sale", "purchase", "return", "wastage", "adjust"};

bool knownReason(std::string_view r) {
  return std::any_of(std::begin(kReasons), std::end(kReasons), [&](const char* k) { return r == k; });
}

// Only a gain gets its sign here; for a negative delta the sign is left to fmtQty.
std::string signedQty(double delta, const Value& item) {
  return (delta > 0 ? "+" : "") + fmtQty(delta, item);
}

// Builds the part every product entry shares, with the summary stored both as an English sentence
// and in structured form. Callers add `diff` or `reason` afterwards, and saveStockCount also
// overwrites the entity type.
Json auditFor(const char* action, const std::string& entityId, const Said& summary) {
  return {{"action", action},
          {"module", "inventory"},
          {"entityType", "product"},
          {"entityId", entityId},
          {"summary", summary.english()},
          {"said", summary.json()}};
}

// An empty id stands for Main, which has no record in the list, so it passes without a search.
// Other ids are looked up in the committed state, not in pending changes.
bool godownExists(const Store& store, std::string_view id) {
  if (id.empty()) return true;
  for (const auto& g : *store.getState().list("godowns"))
    if (textField(*g, "id") == id) return true;
  return false;
}

std::string lowerAscii(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative char
  // values, which bytes of UTF-8 text can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Gives each id once, in the order first seen, so that bulk counts don't count an item twice.
// Numbers become text, while other types and empty strings are dropped: ["p1", 7, "p1", null]
// gives "p1" and "7". Anything but an array gives an empty list.
std::vector<std::string> idList(const Json& ids) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  if (ids.is_array())
    for (const auto& v : ids) {
      std::string id = v.is_string() ? v.get<std::string>() : v.is_number() ? jsNumberText(v.get<double>()) : "";
      // The set takes its own copy of the id before the string is moved into the result.
      if (!id.empty() && seen.insert(id).second) out.push_back(std::move(id));
    }
  return out;
}

}  // namespace

// The record is completed, opening movement included, before it joins the list, so the list never
// holds a half-built item.
Result<std::string> addProduct(Store& store, const Json& given) {
  auto checked = checkedItemFields(given, ItemFieldsFor::NewItem);
  if (!checked.ok()) return Error{checked.error()};
  const Json& item = checked.value();
  const std::string id = store.newId("p");
  const std::string now = store.now();

  Json rec = withNewId(id, item);
  if (textField(rec, "kind").empty()) rec["kind"] = "product";
  if (textField(rec, "status").empty()) rec["status"] = "active";
  const int p = precisionOf(rec);
  const double opening = roundQty(numOr0(item, "stock"), p);
  // The given stock was read into `opening` above and is cleared here so the opening movement
  // counts up from zero. Left at 5, an opening movement of 5 would count the same goods twice.
  rec["stock"] = 0;
  rec["stockLog"] = Json::array();
  rec["createdDate"] = now;
  rec["updatedDate"] = now;

  FieldChanges changes;
  ProductsEdit products(store, changes);
  if (isProduct(rec) && opening > 0) {
    StockMove m;
    m.delta = opening;
    m.reason = "opening";
    // The opening stock lies in no batch and no godown yet.
    Json plain = rec;
    // Batch tracking is switched off only in this throwaway copy. Just `stock` and `stockLog` are
    // taken back from it, so the stored item keeps its own batchTrack setting.
    plain["batchTrack"] = false;
    MoveOutcome opened = applyMove(std::move(plain), m, products.clock());
    rec["stock"] = opened.item["stock"];
    rec["stockLog"] = opened.item["stockLog"];
  } else {
    // Without an opening movement a product stores its rounded figure and an empty log. Anything
    // that isn't a product keeps the stock value it was given, unrounded, or 0 when there was
    // none.
    rec["stock"] = isProduct(rec) ? Json(opening) : (field(item, "stock") ? item["stock"] : Json(0));
  }
  // Built before the record is moved into the list, because `rec` can't be read after that.
  const Said summary{"aud_sum_item_added",
                     {{"name", textField(rec, "name")},
                      {"qty", fmtQty(numOr0(rec, "stock"), rec)},
                      {"price", inr(numOr0(rec, "price"))}}};
  products.add(std::move(rec));
  products.finish();
  appendAuditEntry(store, changes, auditFor("inventory.product_create", id, summary));
  store.commit(changes);
  return id;
}

Result<bool> updateProduct(Store& store, std::string_view id, const Json& patch) {
  return editProduct(store, id, patch, {});
}

// Works with three versions of the item: `before` is the stored one, `base` is that without the
// removed fields, and `next` is `base` with the patch merged in. Cost history and stock are then
// worked out by comparing the patch with `before`.
Result<bool> editProduct(Store& store, std::string_view id, const Json& patch, const std::vector<std::string>& remove) {
  if (!patch.is_object()) return Error{"The changes to the item must be a record."};
  // Batches, godown stock and the log change only through movements, so the check leaves them out.
  auto checked = checkedItemFields(patch, ItemFieldsFor::Edit);
  if (!checked.ok()) return Error{checked.error()};
  Json clean = checked.value();
  std::vector<std::string> dropped = remove;
  // Nulls move from the patch to the removal list, so both ways of clearing a field meet the same
  // guard below. A patch of {"mrp": null, "price": 50} leaves only the price in `clean` and adds
  // "mrp" to `dropped`. erase() returns the next position, so the iterator advances only for kept
  // keys.
  for (auto it = clean.begin(); it != clean.end();) {
    if (!it->is_null()) {
      ++it;
      continue;
    }
    dropped.push_back(it.key());
    it = clean.erase(it);
  }
  FieldChanges changes;
  ProductsEdit products(store, changes);
  const Value* found = products.find(id);
  if (!found) return false;
  const Json before = toJson(*found);
  Json base = before;
  // A request to remove the id or one of the stock fields is passed over without an error, so an
  // edit can't cut an item off from its id or lose its stock figures.
  for (const auto& key : dropped)
    if (key != "id" && std::none_of(std::begin(kStockFields), std::end(kStockFields),
                                    [&](const char* f) { return key == f; }))
      base.erase(key);

  // Stock is held back from the merge because the movement below has to start from the old figure.
  // With 10 in stock and 7 asked for, `next` still says 10 and a delta of -3 brings it to 7;
  // merged first, the -3 would be taken from 7.
  Json withoutStock = clean;
  withoutStock.erase("stock");
  Json next = mergePatch(base, withoutStock);

  if (const Json* cost = field(clean, "cost")) {
    const double oldCost = numOr0(before, "cost");
    const double newCost = cost->get<double>();
    // An item that had no cost gets a history entry even when the new cost is 0, since numOr0
    // alone would make the two look equal.
    if (!field(before, "cost") || oldCost != newCost) {
      Json history = Json::array();
      if (const Json* h = field(before, "costHistory"); h && h->is_array()) history = *h;
      history.push_back({{"date", store.today()}, {"cost", *cost}});
      // The oldest entries are at the front and go first: with 12 kept, a new one makes 13, and 13
      // - 12 = 1 entry is erased.
      if (history.size() > kCostHistoryKept)
        history.erase(history.begin(), history.begin() + static_cast<long>(history.size() - kCostHistoryKept));
      next["costHistory"] = std::move(history);
    }
  }
  if (const Json* stock = field(clean, "stock")) {
    // The kind is read from the patched record, so an edit that changes the kind and the stock
    // together follows the rule of the new kind.
    if (isProduct(next)) {
      const double target = stock->get<double>();
      const int p = precisionOf(next);
      // Both figures are rounded to the item's precision before they are compared. Where
      // quantities are whole, asking for 10.4 with 10 in stock gives a delta of 0, and no movement
      // is logged.
      const double delta = roundQty(roundQty(target, p) - roundQty(numOr0(before, "stock"), p), p);
      if (delta != 0) {
        StockMove m;
        m.delta = delta;
        m.reason = "adjust";
        m.note = "Edited in inventory";
        next = applyMove(std::move(next), m, products.clock()).item;
      }
    } else {
      next["stock"] = *stock;
    }
  }
  // The comparison uses the plain merge of the patch, not `next`, so the entry shows the fields
  // the person edited without the derived stockLog, costHistory and updatedDate.
  const Json diff = computeAuditDiff(before, mergePatch(base, clean));
  products.replace(id, std::move(next));
  products.finish();
  Json entry = auditFor("inventory.product_update", std::string(id), Said{"aud_sum_item_updated", {{"name", textField(before, "name")}}});
  if (!diff.is_null()) entry["diff"] = diff;
  appendAuditEntry(store, changes, entry);
  store.commit(changes);
  return true;
}

namespace {

// Shared body of adjustStock and restoreStock; `audited` picks the default reason and whether an
// entry is written. The reason, note and batch number are checked before the id is looked up, so a
// bad text is an Error even for an unknown item.
Result<bool> moveStock(Store& store, std::string_view id, double delta, std::string reason, std::string note,
                       std::string batch, std::string godown, bool audited) {
  if (reason.empty()) reason = audited ? "adjust" : "return";
  if (!knownReason(reason)) return Error{"\"" + sliceUtf16(reason, 40) + "\" is not a kind of stock movement."};
  auto cleanNote = checkedInventoryText(InventoryText::MoveNote, note);
  if (!cleanNote.ok()) return Error{cleanNote.error()};
  auto batchNo = checkedInventoryText(InventoryText::BatchNo, batch);
  if (!batchNo.ok()) return Error{batchNo.error()};
  FieldChanges changes;
  ProductsEdit products(store, changes);
  const Value* found = products.find(id);
  if (!found) return false;
  if (!isProduct(*found)) return keyedError("iv_err_service_stock");
  if (!godownExists(store, godown)) return keyedError("iv_err_no_godown");
  // The refusal has to be asked for before the move, because ProductsEdit::move applies what it is
  // given and has no way to report one.
  if (auto why = moveRefusal(*found, delta)) return Error{*why};
  const int p = precisionOf(*found);
  // A delta that rounds away counts as no movement: 0.4 on an item kept in whole units gives
  // false, the same answer as an unknown id.
  if (roundQty(delta, p) == 0) return false;

  StockMove m;
  m.delta = roundQty(delta, p);
  m.reason = reason;
  m.note = note;
  m.batch = batchNo.value();
  m.godown = godown;
  // What the entry says of the item before the move, read while `found` still points at it.
  const Said summary{"aud_sum_stock_" + reason,
                     {{"name", textField(*found, "name")}, {"qty", signedQty(m.delta, *found)}}};
  const double oldStock = numOr0(*found, "stock");
  products.move(id, m);
  if (audited) {
    // The record must be looked up again, since the move replaced it and `found` no longer points
    // at a live one. The id was found above and nothing removes it, so the result isn't null.
    const Value* after = products.find(id);
    Json entry = auditFor("inventory.stock_adjust", std::string(id), summary);
    entry["diff"] = {{"stock", {{"old", oldStock}, {"new", numOr0(*after, "stock")}}}};
    if (!cleanNote.value().empty()) entry["reason"] = note;
    products.finish();
    appendAuditEntry(store, changes, entry);
  } else {
    products.finish();
  }
  store.commit(changes);
  return true;
}

}  // namespace

Result<bool> adjustStock(Store& store, std::string_view id, double delta, std::string reason, std::string note,
                         std::string batch, std::string godown) {
  return moveStock(store, id, delta, std::move(reason), std::move(note), std::move(batch), std::move(godown), true);
}

// Batch and godown go in empty, so a caller can't direct this movement to either.
Result<bool> restoreStock(Store& store, std::string_view id, double delta, std::string reason, std::string note) {
  return moveStock(store, id, delta, std::move(reason), std::move(note), "", "", false);
}

// The current status isn't compared, so archiving an archived item still commits and refreshes its
// updatedDate. Unarchiving sets "active" whatever the status was before. No audit entry is
// written.
bool archiveProduct(Store& store, std::string_view id, bool archived) {
  FieldChanges changes;
  ProductsEdit products(store, changes);
  const Value* found = products.find(id);
  if (!found) return false;
  Json next = toJson(*found);
  next["status"] = archived ? "archived" : "active";
  products.replace(id, std::move(next));
  products.finish();
  store.commit(changes);
  return true;
}

// Leaves the commit to the caller. The edit starts from the list already pending in `changes`, so
// repeated calls with the same `changes` build on each other. For an unknown id nothing is added.
bool deleteProductInto(Store& store, FieldChanges& changes, std::string_view id) {
  ProductsEdit products(store, changes);
  const Value* found = products.find(id);
  if (!found) return false;
  const Said summary{"aud_sum_item_deleted", {{"name", textField(*found, "name")}}};
  products.remove(id);
  products.finish();
  appendAuditEntry(store, changes, auditFor("inventory.product_delete", std::string(id), summary));
  return true;
}

bool deleteProduct(Store& store, std::string_view id) {
  FieldChanges changes;
  if (!deleteProductInto(store, changes, id)) return false;
  store.commit(changes);
  return true;
}

Result<size_t> bulkUpdateProducts(Store& store, const Json& ids, const Json& patch) {
  if (!patch.is_object()) return size_t{0};
  Json given = patch;
  given.erase("stock");  // stock changes only by movements, one item at a time
  auto checked = checkedItemFields(given, ItemFieldsFor::Edit);
  if (!checked.ok()) return Error{checked.error()};
  const Json& clean = checked.value();
  // Stops here because an empty patch, for instance one that held only stock, would otherwise
  // refresh updatedDate on every listed item without changing anything else.
  if (clean.empty()) return size_t{0};
  FieldChanges changes;
  ProductsEdit products(store, changes);
  size_t n = 0;
  for (const auto& id : idList(ids)) {
    const Value* found = products.find(id);
    if (!found) continue;
    // The list's "recent" order follows updatedDate, so a bulk change refreshes it as an edit does.
    Json next = toJson(*found);
    for (const auto& [key, value] : clean.items()) {
      // A null removes the field instead of being stored as a null, and other values replace the
      // old one whole.
      if (value.is_null()) next.erase(key);
      else next[key] = value;
    }
    products.replace(id, std::move(next));
    ++n;
  }
  products.finish();
  if (n) store.commit(changes);
  return n;
}

// Each deletion starts from the list the previous one left in `changes`, so a single commit at the
// end removes all the items together with their entries.
size_t bulkDeleteProducts(Store& store, const Json& ids) {
  FieldChanges changes;
  size_t n = 0;
  for (const auto& id : idList(ids))
    if (deleteProductInto(store, changes, id)) ++n;
  if (n) store.commit(changes);
  return n;
}

Result<std::string> saveGodown(Store& store, const std::string& name, const std::string& id) {
  auto checked = checkedInventoryText(InventoryText::GodownName, name);
  if (!checked.ok()) return Error{checked.error()};
  const std::string& clean = checked.value();
  if (clean.empty()) return keyedError("inv_gd_name_needed");
  const List& godowns = store.getState().list("godowns");
  // This test also makes the rename below possible without a second check, as replaceById is then
  // sure to meet the id.
  if (!id.empty() && !findById(godowns, id)) return keyedError("iv_err_no_godown");
  const std::string lower = lowerAscii(clean);
  // Main has no record to compare with, so its name is reserved by hand. The godown being renamed
  // is skipped in the loop, which lets "Shop" become "shop"; for a new godown the empty id skips
  // none of the stored ones.
  bool taken = lower == "main";
  for (const auto& g : *godowns)
    if (textField(*g, "id") != id && lowerAscii(trimText(textField(*g, "name"))) == lower) taken = true;
  if (taken) return keyedError("inv_gd_taken", {{"name", clean}});
  if (!id.empty()) {
    // Only the name is merged in, so the godown's other fields stay as they were.
    auto next = replaceById(godowns, id, [&](const Value& g) { return mergePatch(toJson(g), {{"name", clean}}); });
    store.commit({{"godowns", Field::of(*next)}});
    return id;
  }
  const std::string newId = store.newId("gd");
  store.commit({{"godowns", Field::of(append(godowns, makeRecord({{"id", newId}, {"name", clean}})))}});
  return newId;
}

bool deleteGodown(Store& store, std::string_view id) {
  // An empty id means Main, which can't be deleted.
  if (id.empty()) return false;
  const List& godowns = store.getState().list("godowns");
  auto remaining = removeById(godowns, id);
  if (!remaining) return false;
  // All items are checked before any change is built. Only a quantity above zero blocks the
  // deletion; a leftover entry of 0 is cleared away below.
  for (const auto& item : *store.getState().list("products"))
    if (const Value* at = field(*item, "stockAt"); at && numOr0(*at, id) > 0) return false;

  FieldChanges changes;
  changes.emplace_back("godowns", Field::of(*remaining));
  ProductsEdit products(store, changes);
  // The loop walks the committed list while replacements go into the edit's own copy, so `item`
  // and `at` stay valid throughout.
  for (const auto& item : *store.getState().list("products")) {
    const Value* at = field(*item, "stockAt");
    if (!at || !at->is_object() || !at->contains(id)) continue;
    Json next = toJson(*item);
    next["stockAt"].erase(std::string(id));
    // The false keeps updatedDate as it is, so clearing a leftover key doesn't push the item up
    // the "recent" order.
    products.replace(textField(*item, "id"), std::move(next), false);
  }
  products.finish();
  const Value& business = store.getState().value("business");
  if (textField(business, "counterGodownId") == id) {
    Json profile = toJson(business);
    profile["counterGodownId"] = "";
    changes.emplace_back("business", Field::of(std::move(profile)));
  }
  store.commit(changes);
  return true;
}

Result<bool> transferStock(Store& store, std::string_view id, const std::string& from, const std::string& to,
                           double qty) {
  FieldChanges changes;
  ProductsEdit products(store, changes);
  const Value* found = products.find(id);
  if (!found) return false;
  if (from == to) return keyedError("dt_move_same");
  if (!godownExists(store, from) || !godownExists(store, to)) return keyedError("iv_err_no_godown");
  // Read only up to the replace below, which may release the record.
  const Value& before = *found;
  const int p = precisionOf(before);
  // The test is written as "not above zero" after rounding, so negative amounts and amounts that
  // round to 0 are refused along with infinities and NaN.
  if (!std::isfinite(qty) || !(roundQty(qty, p) > 0)) return keyedError("dt_move_how_many");
  const Records& godowns = *store.getState().list("godowns");
  const std::string fromName = godownName(godowns, from), toName = godownName(godowns, to);
  const double have = stockIn(before, from);
  // The small allowance absorbs binary rounding: 0.3 - 0.1 is stored as 0.19999999999999998, and a
  // transfer of 0.2 should still pass.
  if (roundQty(qty, p) > have + 1e-9) {
    if (from.empty()) return keyedError("dt_move_only_main", {{"qty", fmtQty(have, before)}});
    return keyedError("dt_move_only", {{"godown", fromName}, {"qty", fmtQty(have, before)}});
  }
  auto next = transferMove(before, from, to, qty, fromName, toName, products.clock());
  if (!next) return keyedError("dt_move_failed");
  Said summary = transferSaid("aud_sum_transfer", jsNumberText(roundQty(qty, p)), from.empty() ? "" : fromName,
                              to.empty() ? "" : toName);
  summary.params.insert(summary.params.begin(), {"name", textField(before, "name")});
  Json entry = auditFor("inventory.transfer", std::string(id), summary);
  // `at` points into the old record, so the diff must be finished before the replace below. An
  // item with no stockAt yet is compared as an empty record.
  const Value* at = field(before, "stockAt");
  const Json beforeAt = {{"stockAt", at ? toJson(*at) : Json::object()}};
  const Json diff = computeAuditDiff(beforeAt, {{"stockAt", (*next)["stockAt"]}});
  if (!diff.is_null()) entry["diff"] = diff;
  products.replace(id, std::move(*next));
  products.finish();
  appendAuditEntry(store, changes, entry);
  store.commit(changes);
  return true;
}

// An empty id passes the check and sets the counter back to Main. A business value that isn't an
// object is replaced by a new profile holding just this field.
Result<bool> setCounterGodown(Store& store, const std::string& id) {
  if (!godownExists(store, id)) return keyedError("iv_err_no_godown");
  const Value& business = store.getState().value("business");
  Json profile = business.is_object() ? toJson(business) : Json::object();
  const Json before = profile;
  profile["counterGodownId"] = id;
  FieldChanges changes;
  changes.emplace_back("business", Field::of(profile));
  std::string name = textField(profile, "name");
  // The fallback serves only the audit summary; the profile was already put into `changes` without
  // it.
  if (name.empty()) name = "Business";
  Json entry = {{"action", "settings.business_update"},
                {"module", "settings"},
                {"entityType", "business"},
                {"entityId", activeBusinessId(store.getState())},
                {"summary", Said{"aud_sum_profile_of", {{"name", name}}}.english()},
                {"said", Said{"aud_sum_profile_of", {{"name", name}}}.json()}};
  const Json diff = computeAuditDiff(before, profile);
  if (!diff.is_null()) entry["diff"] = diff;
  appendAuditEntry(store, changes, entry);
  store.commit(changes);
  return true;
}

// Names are compared after trimming but with case kept, so renaming "Snacks" catches "Snacks " and
// leaves "snacks" alone. Each match is counted and stamped, even when both names are the same.
Result<size_t> renameCategory(Store& store, const std::string& from, const std::string& to) {
  auto checked = checkedInventoryText(InventoryText::Category, to);
  if (!checked.ok()) return Error{checked.error()};
  const std::string oldName = trimText(from), newName = checked.value();
  if (oldName.empty()) return keyedError("inv_cat_pick");
  if (newName.empty()) return keyedError("inv_cat_name_needed");
  FieldChanges changes;
  ProductsEdit products(store, changes);
  size_t n = 0;
  for (const auto& item : *store.getState().list("products")) {
    if (!isProduct(*item) || trimText(textField(*item, "category")) != oldName) continue;
    Json next = toJson(*item);
    next["category"] = newName;
    products.replace(textField(*item, "id"), std::move(next));
    ++n;
  }
  products.finish();
  if (n) store.commit(changes);
  return n;
}

size_t removeCategory(Store& store, const std::string& name) {
  const std::string clean = trimText(name);
  // Without this return, a blank name would match every product that has no category, and all of
  // them would be stamped and counted.
  if (clean.empty()) return 0;
  FieldChanges changes;
  ProductsEdit products(store, changes);
  size_t n = 0;
  for (const auto& item : *store.getState().list("products")) {
    if (!isProduct(*item) || trimText(textField(*item, "category")) != clean) continue;
    Json next = toJson(*item);
    next.erase("category");
    products.replace(textField(*item, "id"), std::move(next));
    ++n;
  }
  products.finish();
  if (n) store.commit(changes);
  return n;
}

// The batch list is edited directly and not through a movement, because goods already in stock are
// only being assigned to a batch. The total and the stock log stay untouched.
Result<bool> tagBatch(Store& store, std::string_view id, const std::string& no, const std::string& exp, double qty) {
  FieldChanges changes;
  ProductsEdit products(store, changes);
  const Value* found = products.find(id);
  if (!found) return false;
  if (!truthy(field(*found, "batchTrack"))) return keyedError("dt_batch_not_kept");
  auto checkedNo = checkedInventoryText(InventoryText::BatchNo, no);
  if (!checkedNo.ok()) return Error{checkedNo.error()};
  const std::string& batchNo = checkedNo.value();
  if (batchNo.empty()) return keyedError("dt_batch_no_needed");
  auto expiry = checkedExpiryMonth(exp);
  if (!expiry.ok()) return Error{expiry.error()};
  const int p = precisionOf(*found);
  // NaN and infinities become 0 here, so the next line refuses them like any other amount that
  // isn't above zero.
  const double q = std::isfinite(qty) ? roundQty(qty, p) : 0;
  if (!(q > 0)) return keyedError("iv_err_how_many");
  const double loose = looseQty(*found);
  // Only stock outside every batch can be assigned: with 10 in stock and 7 in batches, at most 3
  // fits, give or take the rounding allowance.
  if (q > loose + 1e-9) return keyedError("dt_batch_only", {{"qty", fmtQty(loose, *found)}});
  Json next = toJson(*found);
  Json batches = field(next, "batches") && next["batches"].is_array() ? next["batches"] : Json::array();
  const std::string& month = expiry.value();
  bool merged = false;
  for (auto& b : batches)
    if (textField(b, "no") == batchNo) {
      // A number that already exists grows instead of appearing twice: 4 in the batch and 3 tagged
      // make 7. Its expiry stays unless a new one was given.
      b["qty"] = roundQty(numOr0(b, "qty") + q, p);
      if (!month.empty()) b["exp"] = month;
      merged = true;
      break;
    }
  if (!merged) {
    Json b = {{"no", batchNo}};
    if (!month.empty()) b["exp"] = month;
    b["qty"] = q;
    batches.push_back(std::move(b));
  }
  next["batches"] = std::move(batches);
  products.replace(id, std::move(next));
  products.finish();
  store.commit(changes);
  return true;
}

// Finds the first batch with this number that still holds stock and leaves the rest to
// adjustStock, which does its own checks, audit entry and commit. Empty batches are skipped, so an
// item with nothing left under the number ends at the last line.
Result<bool> writeOffBatch(Store& store, std::string_view id, const std::string& no) {
  const RecordPtr item = findById(store.getState().list("products"), id);
  if (!item) return false;
  const Value* batches = field(*item, "batches");
  if (batches && batches->is_array())
    for (const Value& b : *batches) {
      if (textField(b, "no") != no || !(numOr0(b, "qty") > 0)) continue;
      if (!isExpired(b, store.today())) return keyedError("dt_write_off_expired");
      return adjustStock(store, id, -numOr0(b, "qty"), "wastage", "Expired, written off", no, "");
    }
  return keyedError("dt_batch_empty");
}

Result<size_t> saveStockCount(Store& store, const Json& counts) {
  if (!counts.is_object()) return Error{"The count must be a record of item ids and quantities."};
  // Every figure is checked before any movement is built, so one bad quantity refuses the whole
  // count and no part of it is saved.
  for (const auto& [id, v] : counts.items()) {
    if (auto why = numberRefusal("A counted quantity", v.is_number() ? v.get<double>() : jsNumber(v), {0, kMaxQuantity}))
      return Error{*why};
  }
  FieldChanges changes;
  ProductsEdit products(store, changes);
  size_t n = 0;
  Json diff = Json::object();  // item name -> {old, new} stock
  for (const auto& [id, v] : counts.items()) {
    const Value* item = products.find(id);
    // Unknown ids and items that aren't products are passed over without an error and don't count
    // towards the result.
    if (!item || !isProduct(*item)) continue;
    const int p = precisionOf(*item);
    const double counted = roundQty(v.is_number() ? v.get<double>() : jsNumber(v), p);
    const double book = stockOf(*item);
    if (counted == book) continue;
    // The name must be read before the move below, which replaces the record `item` points at.
    diff[textField(*item, "name")] = {{"old", book}, {"new", counted}};
    StockMove m;
    // The movement carries the difference, not the count: 8 counted against 10 on the books gives
    // -2.
    m.delta = roundQty(counted - book, p);
    m.reason = "adjust";
    m.note = "Stock count";
    products.move(id, m);
    ++n;
  }
  if (!n) return n;
  products.finish();
  Json entry = auditFor("inventory.stock_count", "",
                        Said{n == 1 ? "aud_sum_stock_count_one" : "aud_sum_stock_count", {{"n", std::to_string(n)}}});
  // The entry covers many items, so the "product" type set by auditFor is replaced and the entity
  // id stays empty.
  entry["entityType"] = "stock_count";
  entry["diff"] = std::move(diff);  // stock figures only: nothing to redact, whatever the items are called
  appendAuditEntry(store, changes, entry);
  store.commit(changes);
  return n;
}

}  // namespace brisko
