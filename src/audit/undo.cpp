#include "audit/undo.hpp"

#include <algorithm>
#include <functional>

#include "audit/audit.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "inventory/products.hpp"

namespace brisko {

namespace {

struct UndoKind {
  const char* action;
  // Extra checks once the entry is known to be undoable and not yet undone.
  std::function<UndoCheck(const Json& entry, const State& state)> check;
  // Adds the reversal to `changes`; false when the record has gone meanwhile.
  std::function<bool(Store& store, FieldChanges& changes, const Json& entry)> reverse;
};

UndoCheck ok(std::string warn = {}) { return {true, "", std::move(warn)}; }
UndoCheck refuse(const char* why) { return {false, why, ""}; }

bool lineUses(const Json* lines, std::string_view id) {
  if (!lines || !lines->is_array()) return false;
  return std::any_of(lines->begin(), lines->end(), [&](const Json& l) { return textField(l, "productId") == id; });
}

// Is the item on any bill: a sale (its own productId or a line's), an
// invoice line or a purchase bill line?
bool itemUsed(const State& state, std::string_view id) {
  for (const auto& s : *state.list("sales"))
    if (textField(*s, "productId") == id || lineUses(field(*s, "lines"), id)) return true;
  for (const auto& inv : *state.list("invoices"))
    if (lineUses(field(*inv, "items"), id)) return true;
  for (const auto& bill : *state.list("purchaseBills"))
    if (lineUses(field(*bill, "items"), id)) return true;
  return false;
}

// The reversals built so far. Adding one here makes its action undoable.
const std::vector<UndoKind>& undoKinds() {
  static const std::vector<UndoKind> kinds = {
      {"inventory.product_create",
       [](const Json& entry, const State& state) {
         const std::string id = textField(entry, "entityId");
         if (!findById(state.list("products"), id)) return refuse("und_why_gone");
         if (itemUsed(state, id)) return refuse("und_why_item_used");
         return ok();
       },
       [](Store& store, FieldChanges& changes, const Json& entry) {
         return deleteProductInto(store, changes, textField(entry, "entityId"));
       }},
  };
  return kinds;
}

const UndoKind* kindOf(std::string_view action) {
  for (const auto& k : undoKinds())
    if (action == k.action) return &k;
  return nullptr;
}

}  // namespace

const std::vector<std::string>& undoableActions() {
  static const std::vector<std::string> actions = {
      "data.import",      "sale.create",       "invoice.create",    "sale.payment",
      "purchase.create",  "expense.create",    "creditnote.create", "debitnote.create",
      "salesorder.create", "inventory.product_create", "crm.contacts_create"};
  return actions;
}

bool isUndoable(std::string_view action) {
  const auto& a = undoableActions();
  return std::find(a.begin(), a.end(), action) != a.end();
}

bool undoBuilt(std::string_view action) { return isUndoable(action) && kindOf(action) != nullptr; }

bool canUndoAs(const Json& session) {
  if (!session.is_object() || textField(session, "kind") != "staff") return true;
  const Json* perms = field(session, "perms");
  return perms && perms->is_array() &&
         std::any_of(perms->begin(), perms->end(), [](const Json& p) { return p.is_string() && p == "undo"; });
}

UndoCheck undoCheck(const Json& entry, const State& state) {
  const std::string action = textField(entry, "action");
  const UndoKind* kind = kindOf(action);
  if (!isUndoable(action) || !kind || textField(entry, "outcome") != "success") return refuse("und_why_kind");
  if (!textField(entry, "undoneAt").empty()) return refuse("und_why_done");
  return kind->check(entry, state);
}

Json undoCheckJson(const UndoCheck& c) {
  return {{"ok", c.ok}, {"why", c.why.empty() ? Json(nullptr) : Json(c.why)},
          {"warn", c.warn.empty() ? Json(nullptr) : Json(c.warn)}};
}

std::string undoActivity(Store& store, std::string_view entryId) {
  const State& state = store.getState();
  const RecordPtr entry = findById(state.list("auditLogs"), entryId);
  if (!entry) return "und_why_gone";
  const UndoCheck check = undoCheck(*entry, state);
  if (!check.ok) return check.why;

  FieldChanges changes;
  if (!kindOf(textField(*entry, "action"))->reverse(store, changes, *entry)) return "und_why_gone";
  const Json undoneBy = appendAuditEntry(store, changes,
                                         {{"action", "activity.undo"},
                                          {"module", textField(*entry, "module")},
                                          {"entityType", textField(*entry, "entityType")},
                                          {"entityId", textField(*entry, "entityId")},
                                          {"summary", "Undid: " + textField(*entry, "summary")}});
  auto marked = replaceById(pendingList(store, changes, "auditLogs"), entryId, [&](const Json& e) {
    Json next = e;
    next["undoneAt"] = store.now();
    next["undoneBy"] = undoneBy["actorName"];
    next.erase("undo");
    return next;
  });
  if (marked) setChange(changes, "auditLogs", Field::of(*marked));
  store.commit(changes);
  return "";
}

}  // namespace brisko
