// The audit trail's operations: recording, the activity log screen's list
// and figures, the CSV export, and undo.
#include "audit/audit.hpp"
#include "audit/contract.hpp"
#include "audit/undo.hpp"
#include "audit/view.hpp"
#include "bridge/registry.hpp"
#include "core/field_rules.hpp"
#include "core/records.hpp"
#include "core/store.hpp"

namespace brisko {

namespace {

using namespace contract;

// What the undo check and the undo itself look at besides the log.
const std::vector<std::string> kUndoReads = {"auditLogs", "products", "sales", "invoices", "purchaseBills"};

// Why an entry the page wants to record cannot be kept as sent, or "".
// What an entry from the page may hold: its texts read as one line of the
// log each, and its changes as a few fields' values, never a file's worth.
struct EntryText {
  const char* key;
  const char* label;
  size_t max;
};
constexpr EntryText kEntryTexts[] = {
    {"action", "The action of an audit entry", 80},       {"module", "The module of an audit entry", 40},
    {"entityType", "The kind of record of an audit entry", 60}, {"entityId", "The record of an audit entry", 120},
    {"summary", "The summary of an audit entry", 500},     {"reason", "The reason of an audit entry", 500},
    {"failureReason", "The failure of an audit entry", 500}, {"correlationId", "The trace of an audit entry", 80},
};
constexpr size_t kEntryDiffChars = 20'000;

std::string refusalOfPageEntry(const Json& fields) {
  if (trimText(textField(fields, "action")).empty()) return "An audit entry needs an action.";
  for (const EntryText& t : kEntryTexts)
    if (const Json* v = field(fields, t.key); v && !v->is_null())
      if (auto why = textValueRefusal(t.label, *v, {t.max})) return *why;
  if (const Json* outcome = field(fields, "outcome"); outcome && !outcome->is_null()) {
    const std::string o = textField(fields, "outcome");
    if (o != "success" && o != "failure" && o != "denied")
      return "The outcome of an audit entry must be success, failure or denied.";
  }
  if (const Json* diff = field(fields, "diff"); diff && !diff->is_null()) {
    bool pairs = diff->is_object();
    if (pairs)
      for (const auto& [key, change] : diff->items()) pairs = pairs && change.is_object();
    if (!pairs) return "The changes of an audit entry must give each field's old and new value.";
    if (toJsonText(*diff).size() > kEntryDiffChars)
      return "The changes of an audit entry must be at most " + std::to_string(kEntryDiffChars) + " characters.";
  }
  // Entries of undoable actions come only with the operations that do them:
  // undoing one reverses that operation, so one written by the page could
  // delete records its writer could not delete otherwise.
  if (isUndoable(textField(fields, "action"))) return "Brisko records this action itself.";
  return "";
}

}  // namespace

void registerAuditOperations(Registry& r) {
  // An entry recorded from the page always acts as the session's own
  // actor: the page cannot write entries in another person's name, nor
  // undo data of its own.
  r.op("addAuditLog", {"entry"}, changes(anyone()), [](OpContext& c, In<AuditInput> entry) -> Result<Out<AuditEntry>> {
    Json fields = entry.value;
    for (const char* k : {"actorType", "actorId", "actorName", "businessId", "undo", "said"}) fields.erase(k);
    if (const std::string why = refusalOfPageEntry(fields); !why.empty()) return Error{why};
    return Out<AuditEntry>(addAuditLog(c.store, fields));
  });
  r.op("computeAuditDiff", {"before", "after"}, pure(),
       [](const Json& before, const Json& after) -> std::optional<Out<AuditDiff>> {
         Json diff = computeAuditDiff(before, after);
         if (diff.is_null()) return std::nullopt;
         return Out<AuditDiff>(std::move(diff));
       });
  r.op("sanitizeAuditData", {"value"}, pure(), [](const Json& value) { return sanitizeAuditData(value); });
  // Relative to now ("5m ago"), so not pure.
  r.op("formatAuditTimestamp", {"iso"}, device(), [](OpContext& c, const std::string& iso) {
    return Out<AuditTime>(formatAuditTimestamp(iso, c.store.clock().nowMs()));
  });
  r.op("auditView", {"filter"}, reads(staffWith("audit"), kUndoReads),
       [](OpContext& c, std::optional<In<contract::AuditFilter>> filter) {
         return Out<AuditView>(
             auditView(c.store.getState(), filter ? filter->value : Json::object(), c.store.clock().nowMs()));
       });
  r.op("auditCsv", {"filter"}, reads(staffWith("audit"), {"auditLogs", "business"}),
       [](OpContext& c, std::optional<In<contract::AuditFilter>> filter) {
         return Out<CsvFile>(
             auditCsv(c.store.getState(), filter ? filter->value : Json::object(), c.store.clock().nowMs()));
       });
  r.op("undoableActions", {}, pure(), [] { return undoableActions(); });
  r.op("canUndoAs", {}, device().following({"session"}),
       [](OpContext& c) { return canUndoAs(c.store.getState().value("session")); });
  r.op("undoCheck", {"entryId"}, reads(staffWith("audit"), kUndoReads), [](OpContext& c, const std::string& entryId) {
    const RecordPtr entry = findById(c.store.getState().list("auditLogs"), entryId);
    if (!entry) return Out<UndoCheckResult>(undoCheckJson({false, "und_why_gone", ""}));
    return Out<UndoCheckResult>(undoCheckJson(undoCheck(*entry, c.store.getState())));
  });
  // null when undone, else the text key of the reason.
  r.op("undoActivity", {"entryId"}, changes(staffWith("undo")),
       [](OpContext& c, const std::string& entryId) -> std::optional<Out<UndoReason>> {
         const std::string why = undoActivity(c.store, entryId);
         if (why.empty()) return std::nullopt;
         return Out<UndoReason>(Json(why));
       });
}

}  // namespace brisko
