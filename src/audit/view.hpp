#pragma once
// The activity log screen's data and its CSV export: the entries a filter
// lets through, newest first, a page of them with what each row shows, and
// the figures. The page never filters or counts by itself.
//
// Every function here is pure.
#include <cstdint>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/state.hpp"

namespace brisko {

// Screen filters, all combined:
//   module   all | sales | staff | inventory | finance | security | settings
//   actorType  "" (all) | owner | staff | system | integration
//   outcome  "" (all) | success | failure | denied
//   range    all | today | yesterday | 7days | 30days
//   search   case-insensitive part of summary, actor name, action, entity
//            id, entity type or correlation id
//   trace    only entries with this correlation id
//   limit    how many rows to show (default 30; "Show more" adds 30)
struct AuditFilter {
  std::string module = "all", actorType, outcome, range = "all", search, trace;
  size_t limit = 30;
};
AuditFilter auditFilterFrom(const Json& filter);

// The entries the filter lets through, newest first; they point into
// `entries`, so they are read while it is held.
std::vector<const Value*> filterAuditEntries(const Records& entries, const AuditFilter& filter, int64_t nowMs);

// {entries: the first `limit` rows, each the entry with `view` {summary,
// formatted, relative, badges, entityTarget, diffRows, trace, undo}, total,
// shown, hasMore, removed (removedEntries), figures {totalEvents, activeActors, security, flagged}
// over all loaded entries, filterCount (active actor, outcome and date
// filters), canUndo, filter}.
Json auditView(const State& state, const Json& filter, int64_t nowMs);

// The CSV of the entries the filter lets through (all of them, not just the
// shown page): {fileName, mime, text} with 16 quoted columns, the UTF-8
// byte-order mark first and, when the cap has dropped entries, a line
// saying so above the column names.
Json auditCsv(const State& state, const Json& filter, int64_t nowMs);

// What the cap has dropped on this device: null when nothing, else {count,
// until (the newest dropped entry's timestamp), untilText (as rows show it)}.
Json removedEntries(const State& state, int64_t nowMs);
// "N older entries were removed on this device to keep the newest 1000; the
// newest of them was from <time>."
std::string removedSentence(const Json& removed);

// "brisko-activity-log-<business>-<UTC date>.csv".
std::string auditCsvFileName(const std::string& businessName, int64_t nowMs);

}  // namespace brisko
