#pragma once
// The audit trail: one entry per significant change, newest first in the
// business's `auditLogs`, at most 1000 kept.
//
// An operation that records an entry adds it to the same state update as its
// own change (appendAuditEntry), so a listener never sees the change without
// its entry. Values recorded in a difference are sanitised: a field whose
// name looks like a secret shows "[REDACTED]", at any depth.
//
// Thread: the core thread (the functions on a Store); the pure helpers may be
// called from anywhere.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "core/json.hpp"
#include "core/state.hpp"

namespace brisko {

class Store;

inline constexpr size_t kAuditLogLimit = 1000;
// {count, until}: how many entries the cap has dropped on this device, and
// the timestamp of the newest of them. Absent until the cap first drops one.
inline constexpr const char* kAuditTrimmedField = "auditLogsTrimmed";
inline constexpr const char* kRedacted = "[REDACTED]";

// True when the field name contains, ignoring case, pin, password, secret,
// token, auth, recovery, answer, key, credential, cookie or smtp.
bool isSensitiveKey(std::string_view key);
// The value with every sensitive key, at any depth, replaced by "[REDACTED]".
Json sanitizeAuditData(const Json& value);
// The difference of two records: every key of either record except
// updatedAt, updatedDate, id and _compressed whose JSON texts differ maps to
// {old, new} (a missing value is null; values sanitised; a sensitive field
// shows "[REDACTED]" on both sides). No difference gives null.
Json computeAuditDiff(const Json& before, const Json& after);
// A diff given by a caller, sanitised as computeAuditDiff sanitises its own.
Json sanitizeAuditDiff(const Json& diff);
// "op_" + time in base 36 + "_" + six random base-36 characters.
std::string createCorrelationId(Clock& clock, RandomSource& random);
// The kind of host: this program is the desktop one.
std::string detectAuditSource();

struct AuditActor {
  std::string type, id, name;
};
// Who acts in the current session: the owner (null session counts as owner)
// with the account id or "owner" and the account name, else the business
// owner's name, else the business name, else "Owner"; or the staff member.
AuditActor sessionActor(const State& state);

// The active business's id, or "" when none is open.
std::string activeBusinessId(const State& state);

// Builds an entry from `fields` (action, module, entityType, entityId,
// summary, diff, outcome, failureReason, reason, correlationId, undo, and
// optionally actorType/actorId/actorName/businessId). When `fields` names an
// actorType its actorId and actorName are used (defaults "system" and
// "System"); otherwise the session decides.
Json buildAuditEntry(const State& state, Clock& clock, RandomSource& random, const Json& fields);

// Adds a new entry to the `auditLogs` change in `changes` (creating that
// change from the store's current list when it is not there yet), keeping
// the newest 1000 (what it drops is counted in `auditLogsTrimmed`). Gives
// the entry. The caller commits `changes`.
Json appendAuditEntry(Store& store, FieldChanges& changes, const Json& fields);
// addAuditLog: records the entry at once and schedules a save; gives the entry.
Json addAuditLog(Store& store, const Json& fields);

// The value of `name` as it will be after `changes`: the pending change when
// there is one, else the store's current field.
const Field& pendingField(const Store& store, const FieldChanges& changes, std::string_view name);
const List& pendingList(const Store& store, const FieldChanges& changes, std::string_view name);
// Sets (or replaces) the change of `name` in `changes`.
void setChange(FieldChanges& changes, std::string_view name, Field value);

// Reads an ISO-8601 instant ("2026-01-05T10:20:30.123Z", offsets allowed);
// false when unreadable.
bool parseInstantMs(std::string_view text, int64_t& ms);

// How an entry's time is shown: {formatted: "05 Jan 2026, 03:04:05 pm",
// date, time, relative: "just now" / "5m ago" / "3h ago" / "2d ago"} in the
// process time zone. An unreadable timestamp comes back unchanged in every
// field.
Json formatAuditTimestamp(std::string_view iso, int64_t nowMs);

// How long ago `ms` was, in whole units rounded down, as the catalogue says
// it: aud_ago_now (under a minute, n 0), aud_ago_m, aud_ago_h or aud_ago_d.
struct AuditAge {
  std::string key;
  int64_t n = 0;
};
AuditAge auditAge(int64_t ms, int64_t nowMs);

}  // namespace brisko
