/*
 * Decides whether a recorded action can be reversed, and carries the reversal out. undoCheck is
 * the gate: the screen's rows use it to explain an entry, and undoActivity runs it again before it
 * changes anything. What differs between actions sits behind reversalOf, so this code handles the
 * shared conditions and the log. undoActivity gathers the reversal, the new log entry and the mark
 * on the old one in a single FieldChanges, and each step builds on what the earlier ones left
 * there.
 */
#include "audit/undo.hpp"

#include <algorithm>
#include <functional>

#include "audit/audit.hpp"
#include "bridge/registry.hpp"
#include "core/records.hpp"
#include "core/store.hpp"

namespace brisko {

namespace {

UndoCheck refuse(const char* why) { return {false, why, ""}; }

// The reversal the action's area registered, if any.
const UndoReversal* reversalOf(std::string_view action) { return operations().undoReversal(action); }

// The areas' reversals still read the entry as the general library's value;
// only an entry that passed the log's own checks is copied for them.
Json reversalEntry(const Value& entry) { return toJson(entry); }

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

bool undoBuilt(std::string_view action) { return isUndoable(action) && reversalOf(action) != nullptr; }

bool canUndoAs(const Value& session) {
  // Without a session object, or with a kind other than staff, the answer is yes. A staff session
  // whose perms are missing or not a list gets no.
  if (!session.is_object() || textField(session, "kind") != "staff") return true;
  const Value* perms = field(session, "perms");
  return perms && perms->is_array() &&
         std::any_of(perms->begin(), perms->end(), [](const Value& p) { return p == "undo"; });
}

UndoCheck undoCheck(const Value& entry, const State& state) {
  const std::string action = textField(entry, "action");
  const UndoReversal* reversal = reversalOf(action);
  // These conditions come before the area's own check, which therefore sees only successful
  // entries of a listed action that are not yet undone.
  if (!isUndoable(action) || !reversal || textField(entry, "outcome") != "success") return refuse("und_why_kind");
  if (!textField(entry, "undoneAt").empty()) return refuse("und_why_done");
  return reversal->check(reversalEntry(entry), state);
}

// Empty texts become null, so the page can test why and warn for presence.
Json undoCheckJson(const UndoCheck& c) {
  return {{"ok", c.ok}, {"why", c.why.empty() ? Json(nullptr) : Json(c.why)},
          {"warn", c.warn.empty() ? Json(nullptr) : Json(c.warn)}};
}

std::string undoActivity(Store& store, std::string_view entryId) {
  const State& state = store.getState();
  const RecordPtr entry = findById(state.list("auditLogs"), entryId);
  if (!entry) return "und_why_gone";
  const UndoCheck check = undoCheck(*entry, state);
  // An empty text means success to the caller, so a registered check that refuses has to give a
  // reason.
  if (!check.ok) return check.why;

  FieldChanges changes;
  // The lookup cannot be null here, because undoCheck refuses an action without a registered
  // reversal. A reversal that returns false ends the undo before the commit.
  if (!reversalOf(textField(*entry, "action"))->reverse(store, changes, reversalEntry(*entry))) return "und_why_gone";
  const Json undoneBy = appendAuditEntry(store, changes,
                                         {{"action", "activity.undo"},
                                          {"module", textField(*entry, "module")},
                                          {"entityType", textField(*entry, "entityType")},
                                          {"entityId", textField(*entry, "entityId")},
                                          {"summary", "Undid: " + textField(*entry, "summary")}});
  // The list is taken with the pending changes, not from state, because setChange below replaces
  // the whole field and would otherwise drop what earlier steps put into it.
  auto marked = replaceById(pendingList(store, changes, "auditLogs"), entryId, [&](const Value& e) {
    Json next = toJson(e);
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
