/*
 * Sets down the form of what the audit operations take from the page and give back to it, built
 * from small helpers for texts, numbers, fixed sets of words, lists and objects. Narrow forms come
 * first and wider ones nest them through shape(): a change sits in a diff, a diff in an entry, an
 * undo check in a row view, a row view in a listed entry. The stored entry and the listed entry
 * draw on the same member list, so a member added there reaches both. The keys must be spelled as
 * auditView and auditCsv write them.
 */
#include "audit/contract.hpp"

#include "shell/contract.hpp"

namespace brisko::contract {

using namespace shapes;

namespace {

// An entry as the log keeps it. Entries are stored records: a staff copy
// carries its sealed owner-only fields beside them, so further members may
// appear.
std::vector<Member> auditEntryMembers() {
  // Members wrapped in opt may be absent; the others are expected in every entry. The page may
  // leave out entityType, entityId, outcome and correlationId, so those have to be filled in
  // before its input fits this form. undo, undoneAt and undoneBy are optional because they change
  // over an entry's life: undoActivity erases undo when it sets the other two.
  return {
      {"id", text()},
      {"businessId", text()},
      {"actorType", AuditActorType::shape()},
      {"actorId", text()},
      {"actorName", text()},
      {"action", text()},
      {"module", text()},
      {"entityType", text()},
      {"entityId", text()},
      {"summary", text()},
      opt("said", Said::shape()),
      {"timestamp", text()},
      {"source", oneOf({"mobile", "desktop", "web"})},
      {"outcome", AuditOutcome::shape()},
      opt("diff", AuditDiff::shape()),
      opt("failureReason", text()),
      opt("reason", text()),
      {"correlationId", text()},
      opt("undo", recordOf(unknown())),
      opt("undoneAt", text()),
      opt("undoneBy", text()),
  };
}

}  // namespace

// auditFilterFrom spells these words out again and leaves a filter member at its default when the
// word is not in its own list; refusalOfPageEntry repeats the outcomes too. A new actor kind added
// only here would pass this shape yet never narrow the list. AuditFilter also admits an empty text
// beside actor kinds and outcomes, because filterAuditEntries skips those tests when the value is
// empty; module and range say the same with "all".
BRISKO_SHAPE(AuditActorType, oneOf({"owner", "staff", "system", "integration"}))
BRISKO_SHAPE(AuditOutcome, oneOf({"success", "failure", "denied"}))
BRISKO_SHAPE(AuditModuleChip, oneOf({"all", "sales", "staff", "inventory", "finance", "security", "settings"}))
BRISKO_SHAPE(AuditRange, oneOf({"all", "today", "yesterday", "7days", "30days"}))
BRISKO_SHAPE(AuditChange, object({{"old", unknown()}, {"new", unknown()}}))
BRISKO_INLINE_SHAPE(AuditDiff, recordOf(AuditChange::shape()))
BRISKO_SHAPE(AuditEntry, object(auditEntryMembers(), true))
// What the page may record itself; the core names the actor from the session.
BRISKO_SHAPE(AuditInput, object({
                             {"action", text()},
                             {"module", text()},
                             opt("entityType", text()),
                             opt("entityId", text()),
                             {"summary", text()},
                             opt("outcome", AuditOutcome::shape()),
                             opt("failureReason", text()),
                             opt("reason", text()),
                             opt("correlationId", text()),
                             opt("diff", AuditDiff::shape()),
                         }))
// Text keys of the undo texts (catalogue keys).
BRISKO_SHAPE(UndoReason, oneOf({"und_why_kind", "und_why_done", "und_why_gone", "und_why_old", "und_why_returns",
                                "und_why_item_used", "und_why_party_used", "und_why_perm"}))
BRISKO_SHAPE(UndoWarning, oneOf({"und_warn_payments", "und_warn_import"}))
BRISKO_SHAPE(UndoCheckResult, object({
                                  {"ok", boolean()},
                                  {"why", nullable(UndoReason::shape())},
                                  {"warn", nullable(UndoWarning::shape())},
                              }))
BRISKO_SHAPE(AuditTime, object({{"formatted", text()}, {"date", text()}, {"time", text()}, {"relative", text()}}))
BRISKO_SHAPE(AuditRowView,
             object({
                 {"summary", text()},
                 // The summary by its catalogue text, when the entry names one.
                 {"said", nullable(Said::shape())},
                 {"formatted", text()},
                 {"relative", text()},
                 // The relative time by its catalogue text: aud_ago_now, _m, _h or _d, with n.
                 {"ago", object({{"key", oneOf({"aud_ago_now", "aud_ago_m", "aud_ago_h", "aud_ago_d"})}, {"n", number()}})},
                 {"badges", object({{"failed", boolean()}, {"denied", boolean()}, {"undone", boolean()}})},
                 {"entityTarget", text()},
                 {"diffRows", listOf(object({{"field", text()}, {"old", text()}, {"new", text()}}))},
                 {"trace", text()},
                 {"undo", object({
                              {"undoable", boolean()},
                              {"allowed", boolean()},
                              {"undone", boolean()},
                              opt("undoneBy", text()),
                              opt("undoneAtText", text()),
                              {"check", UndoCheckResult::shape()},
                          })},
             }))
// A listed entry: the entry as kept, with what its row shows.
BRISKO_SHAPE(AuditViewEntry, [] {
  // Works on a vector of its own, as auditEntryMembers builds a fresh one on each call, so adding
  // to it leaves AuditEntry as it was.
  std::vector<Member> members = auditEntryMembers();
  // The name has to match the key auditView writes into its copy of the entry. It stays out of the
  // shared list because an entry given back by addAuditLog has no view.
  members.push_back({"view", AuditRowView::shape()});
  // The flag is the one AuditEntry passes, for the same reason: a row is a copy of the whole
  // stored record, so extra members come along and must be let through.
  return object(std::move(members), true);
}())
BRISKO_SHAPE(AuditFilter, object({
                              opt("module", AuditModuleChip::shape()),
                              opt("actorType", either({AuditActorType::shape(), literal("")})),
                              opt("outcome", either({AuditOutcome::shape(), literal("")})),
                              opt("range", AuditRange::shape()),
                              opt("search", text()),
                              opt("trace", nullable(text())),
                              opt("limit", number()),
                          }))
BRISKO_SHAPE(AuditView, object({
                            {"entries", listOf(AuditViewEntry::shape())},
                            {"total", number()},
                            {"shown", number()},
                            {"hasMore", boolean()},
                            // What the cap has dropped on this device, when it has.
                            {"removed", nullable(object({{"count", number()},
                                                         {"until", text()},
                                                         {"untilText", text()}}))},
                            {"figures", object({{"totalEvents", number()},
                                                {"activeActors", number()},
                                                {"security", number()},
                                                {"flagged", number()}})},
                            {"filterCount", number()},
                            {"canUndo", boolean()},
                            // The filter as applied, every member filled in.
                            {"filter", object({
                                           {"module", AuditModuleChip::shape()},
                                           {"actorType", either({AuditActorType::shape(), literal("")})},
                                           {"outcome", either({AuditOutcome::shape(), literal("")})},
                                           {"range", AuditRange::shape()},
                                           {"search", text()},
                                           {"trace", nullable(text())},
                                           {"limit", number()},
                                       })},
                        }))
BRISKO_SHAPE(CsvFile, object({{"fileName", text()}, {"mime", text()}, {"count", number()}, {"text", text()}}))

}  // namespace brisko::contract
