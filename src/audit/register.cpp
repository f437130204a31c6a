// The audit trail's operations: recording, the activity log screen's list
// and figures, the CSV export, and undo.
#include "audit/audit.hpp"
#include "audit/undo.hpp"
#include "audit/view.hpp"
#include "bridge/registry.hpp"
#include "core/records.hpp"
#include "core/store.hpp"

namespace brisko {

void registerAuditOperations(Registry& r) {
  // An entry recorded from the page always acts as the session's own
  // actor: the page cannot write entries in another person's name.
  r.add("addAuditLog", [](OpContext& c, const Args& a) -> Result<Json> {
    Json fields = a.object(0, "the audit entry");
    for (const char* k : {"actorType", "actorId", "actorName", "businessId"}) fields.erase(k);
    if (trimText(textField(fields, "action")).empty()) return Error{"An audit entry needs an action."};
    return addAuditLog(c.store, fields);
  });
  r.add("computeAuditDiff", [](OpContext&, const Args& a) -> Result<Json> {
    return computeAuditDiff(a.at(0), a.at(1));
  });
  r.add("sanitizeAuditData", [](OpContext&, const Args& a) -> Result<Json> { return sanitizeAuditData(a.at(0)); });
  r.add("formatAuditTimestamp", [](OpContext& c, const Args& a) -> Result<Json> {
    return formatAuditTimestamp(a.text(0), c.store.clock().nowMs());
  });
  r.add("auditView", [](OpContext& c, const Args& a) -> Result<Json> {
    return auditView(c.store.getState(), a.objectOrEmpty(0, "the filters"), c.store.clock().nowMs());
  });
  r.add("auditCsv", [](OpContext& c, const Args& a) -> Result<Json> {
    return auditCsv(c.store.getState(), a.objectOrEmpty(0, "the filters"), c.store.clock().nowMs());
  });
  r.add("undoableActions", [](OpContext&, const Args&) -> Result<Json> { return Json(undoableActions()); });
  r.add("canUndoAs", [](OpContext& c, const Args&) -> Result<Json> {
    return Json(canUndoAs(c.store.getState().value("session")));
  });
  r.add("undoCheck", [](OpContext& c, const Args& a) -> Result<Json> {
    const RecordPtr entry = findById(c.store.getState().list("auditLogs"), a.text(0));
    if (!entry) return undoCheckJson({false, "und_why_gone", ""});
    return undoCheckJson(undoCheck(*entry, c.store.getState()));
  });
  r.add("undoActivity", [](OpContext& c, const Args& a) -> Result<Json> {
    const std::string why = undoActivity(c.store, a.text(0));
    return why.empty() ? Json(nullptr) : Json(why);
  });
}

}  // namespace brisko
