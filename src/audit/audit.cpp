/*
 * Builds audit entries, adds them to the change set of the operation they describe, and reads
 * their timestamps back for display. An entry takes its actor, business and correlation id from
 * the caller's fields or else from the state and clock, and its differences are redacted by field
 * name. The new list is built from the pending one, so several entries can join one change set
 * before a single commit. Entries past the cap are dropped from the old end, and a running count
 * of them is kept beside the log.
 */
#include "audit/audit.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "core/dates.hpp"
#include "core/records.hpp"
#include "core/store.hpp"

namespace brisko {

namespace {

// These are matched anywhere in a lowercased name, so they must be lowercase themselves. Short
// parts reach far: "key" covers `webConnKey`, but "pin" also covers "shipping" and "auth" covers
// "author", whose values are then hidden too.
constexpr const char* kSensitiveParts[] = {"pin",    "password",   "secret", "token",  "auth", "recovery",
                                           "answer", "key",        "credential", "cookie", "smtp"};

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Digits come out lowest first, so each is put in front: 71 gives "z" (35), then "1", hence "1z".
// Zero and negative values give "0".
std::string base36(int64_t v) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  if (v <= 0) return "0";
  std::string s;
  while (v > 0) {
    s.insert(s.begin(), kDigits[v % 36]);
    v /= 36;
  }
  return s;
}

// A change in these fields alone counts as no difference, so saving a record with only a new
// `updatedAt` gives a null diff.
bool ignoredInDiff(std::string_view key) {
  return key == "updatedAt" || key == "updatedDate" || key == "id" || key == "_compressed";
}

// JSON.stringify(undefined) is undefined, so a missing value never equals a present one.
std::string diffText(const Json* v) { return v ? toJsonText(*v) : std::string("\x01undefined"); }

// Runs after the comparison. A field that goes from missing to null therefore still appears in the
// diff, with null on both sides.
Json diffSide(const Json* v) { return v ? sanitizeAuditData(*v) : Json(nullptr); }

}  // namespace

bool isSensitiveKey(std::string_view key) {
  const std::string lower = lowerAscii(key);
  for (const char* part : kSensitiveParts)
    if (lower.find(part) != std::string::npos) return true;
  return false;
}

Json sanitizeAuditData(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& v : value) out.push_back(sanitizeAuditData(v));
    return out;
  }
  if (!value.is_object()) return value;
  Json out = Json::object();
  // The name is judged before going deeper, so a whole object under a name such as `smtp` becomes
  // one "[REDACTED]". Only names are judged: a text under an ordinary name is kept as it is.
  for (const auto& [key, v] : value.items()) out[key] = isSensitiveKey(key) ? Json(kRedacted) : sanitizeAuditData(v);
  return out;
}

Json computeAuditDiff(const Json& before, const Json& after) {
  Json diff = Json::object();
  auto consider = [&](const std::string& key) {
    // Keys found in both records come round twice; the second visit stops here, or finds them
    // equal again.
    if (ignoredInDiff(key) || diff.contains(key)) return;
    const Json* a = field(before, key);
    const Json* b = field(after, key);
    // The real values are compared before redaction. A changed password is thus recorded as
    // changed without showing either value; comparing the redacted texts would miss it.
    if (diffText(a) == diffText(b)) return;
    if (isSensitiveKey(key)) diff[key] = {{"old", kRedacted}, {"new", kRedacted}};
    else diff[key] = {{"old", diffSide(a)}, {"new", diffSide(b)}};
  };
  if (before.is_object())
    for (const auto& [key, v] : before.items()) consider(key);
  if (after.is_object())
    for (const auto& [key, v] : after.items()) consider(key);
  // Null, not an empty object, stands for "no difference"; buildAuditEntry then leaves `diff` out
  // of the entry.
  return diff.empty() ? Json(nullptr) : diff;
}

// A diff has one more level than a record, so the field name is judged first and the two sides
// after it. An object is rebuilt with `old` and `new` alone, a missing side becoming null. Running
// this over the result of computeAuditDiff changes nothing, so buildAuditEntry can apply it to any
// diff.
Json sanitizeAuditDiff(const Json& diff) {
  if (!diff.is_object()) return diff;
  Json out = Json::object();
  for (const auto& [key, change] : diff.items()) {
    if (isSensitiveKey(key)) {
      out[key] = {{"old", kRedacted}, {"new", kRedacted}};
    } else if (change.is_object()) {
      out[key] = {{"old", diffSide(field(change, "old"))}, {"new", diffSide(field(change, "new"))}};
    } else {
      out[key] = sanitizeAuditData(change);
    }
  }
  return out;
}

std::string createCorrelationId(Clock& clock, RandomSource& random) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string id = "op_" + base36(clock.nowMs()) + "_";
  // Ids made in the same millisecond share the time part, and only these six characters tell them
  // apart.
  for (int i = 0; i < 6; ++i) id.push_back(kDigits[random.next() % 36]);
  return id;
}

std::string detectAuditSource() { return "desktop"; }

AuditActor sessionActor(const State& state) {
  // Only a session object of kind "staff" gives a staff actor; any other session, of whatever
  // kind, is recorded as the owner. The staff fields have no fallbacks and may be empty.
  const Value& session = state.value("session");
  if (session.is_object() && textField(session, "kind") == "staff")
    return {"staff", textField(session, "staffId"), textField(session, "name")};
  const Value& user = state.value("user");
  const Value& business = state.value("business");
  std::string id = textField(user, "uid");
  if (id.empty()) id = "owner";
  std::string name = textField(user, "name");
  if (name.empty()) name = textField(business, "owner");
  if (name.empty()) name = textField(business, "name");
  if (name.empty()) name = "Owner";
  return {"owner", id, name};
}

std::string activeBusinessId(const State& state) {
  const Value& active = state.value("activeBizId");
  return active.is_string() ? active.get<std::string>() : std::string();
}

Json buildAuditEntry(const State& state, Clock& clock, RandomSource& random, const Json& fields) {
  AuditActor actor;
  // `actorType` is the switch: without it, an `actorId` or `actorName` in `fields` is ignored and
  // the session decides.
  if (field(fields, "actorType") && !textField(fields, "actorType").empty()) {
    actor.type = textField(fields, "actorType");
    actor.id = textField(fields, "actorId");
    actor.name = textField(fields, "actorName");
    if (actor.id.empty()) actor.id = "system";
    if (actor.name.empty()) actor.name = "System";
  } else {
    actor = sessionActor(state);
  }
  std::string businessId = textField(fields, "businessId");
  if (businessId.empty()) businessId = activeBusinessId(state);
  if (businessId.empty()) businessId = "default";
  std::string outcome = textField(fields, "outcome");
  if (outcome.empty()) outcome = "success";
  // A caller that records several entries for one operation can pass the same id to tie them
  // together; otherwise each entry gets its own.
  std::string correlationId = textField(fields, "correlationId");
  if (correlationId.empty()) correlationId = createCorrelationId(clock, random);

  Json entry = Json::object();
  entry["id"] = uid("aud", clock, random);
  entry["businessId"] = businessId;
  entry["actorType"] = actor.type;
  entry["actorId"] = actor.id;
  entry["actorName"] = actor.name;
  entry["action"] = textField(fields, "action");
  entry["module"] = textField(fields, "module");
  entry["entityType"] = textField(fields, "entityType");
  entry["entityId"] = textField(fields, "entityId");
  entry["summary"] = textField(fields, "summary");
  if (const Json* said = field(fields, "said"); said && said->is_object()) entry["said"] = *said;
  entry["timestamp"] = nowISO(clock);
  entry["source"] = detectAuditSource();
  entry["outcome"] = outcome;
  // Optional parts are left out when empty or of the wrong type, so readers must expect them to be
  // absent.
  if (const Json* diff = field(fields, "diff"); diff && diff->is_object() && !diff->empty())
    entry["diff"] = sanitizeAuditDiff(*diff);
  if (const std::string v = textField(fields, "failureReason"); !v.empty()) entry["failureReason"] = v;
  if (const std::string v = textField(fields, "reason"); !v.empty()) entry["reason"] = v;
  entry["correlationId"] = correlationId;
  if (const Json* undo = field(fields, "undo"); undo && undo->is_object()) entry["undo"] = *undo;
  return entry;
}

const Field& pendingField(const Store& store, const FieldChanges& changes, std::string_view name) {
  // Searched from the back, so the latest change of a name wins. The reference points into
  // `changes` or the store: adding to `changes` may move its elements, so copy what you need
  // before calling setChange.
  for (auto it = changes.rbegin(); it != changes.rend(); ++it)
    if (it->first == name) return it->second;
  return store.getState().get(name);
}

const List& pendingList(const Store& store, const FieldChanges& changes, std::string_view name) {
  const Field& f = pendingField(store, changes, name);
  return f.isList() ? f.list : emptyList();
}

// Replaces in place when the name is already there, so a set built through this function holds one
// change per name.
void setChange(FieldChanges& changes, std::string_view name, Field value) {
  for (auto& [n, f] : changes)
    if (n == name) {
      f = std::move(value);
      return;
    }
  changes.emplace_back(std::string(name), std::move(value));
}

namespace {

// The cap keeps the log small, but a user reading it must learn that it no
// longer goes back to the start: how many entries this device dropped in
// all, and the time of the newest one dropped (the log is whole after it).
void noteTrimmedEntries(Store& store, FieldChanges& changes, size_t dropped, const std::string& newestDropped) {
  const Field& before = pendingField(store, changes, kAuditTrimmedField);
  const Value* was = before.value.get();
  int64_t count = static_cast<int64_t>(dropped);
  std::string until = newestDropped;
  if (was && was->is_object()) {
    // Adds to the earlier total: with 3 dropped before and 1 now, the count becomes 4. The count
    // and time are copied out before setChange replaces the field they came from.
    count += was->value("count", int64_t{0});
    const std::string earlier = textField(*was, "until");
    // The later time is kept. Comparing them as text works because ISO timestamps written in one
    // form sort in time order.
    if (until.empty() || (!earlier.empty() && earlier > until)) until = earlier;
  }
  setChange(changes, kAuditTrimmedField, Field::of(Json{{"count", count}, {"until", until}}));
}

}  // namespace

Json appendAuditEntry(Store& store, FieldChanges& changes, const Json& fields) {
  Json entry = buildAuditEntry(store.getState(), store.clock(), store.random(), fields);
  const List& logs = pendingList(store, changes, "auditLogs");
  // A new list is built and the old one left untouched. The new entry goes first, so a full log of
  // 1000 keeps it with the 999 newest and drops one.
  Records next;
  next.reserve(std::min(logs->size() + 1, kAuditLogLimit));
  next.push_back(makeRecord(entry));
  size_t dropped = 0;
  std::string newestDropped;
  for (const auto& r : *logs) {
    if (next.size() < kAuditLogLimit) {
      next.push_back(r);
    } else {
      // The log runs newest first, so the first entry that doesn't fit is the newest of those
      // dropped.
      if (!dropped) newestDropped = textField(*r, "timestamp");
      ++dropped;
    }
  }
  setChange(changes, "auditLogs", Field::of(makeList(std::move(next))));
  if (dropped) noteTrimmedEntries(store, changes, dropped, newestDropped);
  return entry;
}

Json addAuditLog(Store& store, const Json& fields) {
  FieldChanges changes;
  Json entry = appendAuditEntry(store, changes, fields);
  store.commit(changes);
  return entry;
}

bool parseInstantMs(std::string_view text, int64_t& ms) {
  int y = 0, mo = 0, d = 0;
  // 16 characters is the shortest form taken, "2026-01-05T10:20"; a date alone is refused. `ms` is
  // set only on success.
  if (!parseISODate(text, y, mo, d) || text.size() < 16 || text[10] != 'T') return false;
  auto num = [&](size_t from, size_t len, int& out) {
    if (from + len > text.size()) return false;
    auto r = std::from_chars(text.data() + from, text.data() + from + len, out);
    return r.ec == std::errc() && r.ptr == text.data() + from + len;
  };
  int h = 0, mi = 0, s = 0, frac = 0;
  if (!num(11, 2, h) || text[13] != ':' || !num(14, 2, mi)) return false;
  size_t i = 16;
  if (i < text.size() && text[i] == ':') {
    if (!num(17, 2, s)) return false;
    i = 19;
    if (i < text.size() && text[i] == '.') {
      size_t j = i + 1;
      int digits = 0;
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
        // Digits past the third are skipped, not rounded: ".123456" gives 123. The loop after this
        // fills up short fractions, so ".5" goes 5, 50, 500.
        if (digits < 3) frac = frac * 10 + (text[j] - '0');
        ++digits;
        ++j;
      }
      if (digits == 0) return false;
      for (int k = digits; k < 3; ++k) frac *= 10;
      i = j;
    }
  }
  if (h > 23 || mi > 59 || s > 59) return false;
  int offsetMin = 0;
  bool zoned = false;
  if (i < text.size()) {
    // The zone must end the text: "Z", or a sign with hours, a colon and minutes. Anything else
    // after the time makes it unreadable.
    if (text[i] == 'Z' && i + 1 == text.size()) {
      zoned = true;
    } else if ((text[i] == '+' || text[i] == '-') && i + 6 == text.size() && text[i + 3] == ':') {
      int oh = 0, om = 0;
      if (!num(i + 1, 2, oh) || !num(i + 4, 2, om)) return false;
      offsetMin = (text[i] == '-' ? -1 : 1) * (oh * 60 + om);
      zoned = true;
    } else {
      return false;
    }
  }
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  int64_t secs;
  if (zoned) {
    // The offset is taken away to reach UTC: 10:00+05:30 is 330 minutes ahead, hence 04:30 UTC.
    // `timegm` reads the fields as UTC, whereas `mktime` below reads them in the process time
    // zone.
    secs = static_cast<int64_t>(timegm(&tm)) - offsetMin * 60;
  } else {
    tm.tm_isdst = -1;  // a time without a zone is local, as Date.parse reads it
    secs = static_cast<int64_t>(mktime(&tm));
  }
  ms = secs * 1000 + frac;
  return true;
}

Json formatAuditTimestamp(std::string_view iso, int64_t nowMs) {
  int64_t ms = 0;
  if (!parseInstantMs(iso, ms)) {
    const std::string same(iso);
    return {{"formatted", same}, {"date", same}, {"time", same}, {"relative", same}};
  }
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sept", "Oct", "Nov", "Dec"};
  // Rounds down before 1970 too: -1 ms gives second -1, where plain division would give 0, the
  // wrong side of midnight UTC.
  std::time_t t = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char date[48], time[48];
  std::snprintf(date, sizeof date, "%02d %s %04d", tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900);
  // Hours 0 and 12 are both shown as 12, and 13 becomes 1; am or pm is taken from the 24-hour
  // value.
  const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  std::snprintf(time, sizeof time, "%02d:%02d:%02d %s", hour12, tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "am" : "pm");

  const AuditAge age = auditAge(ms, nowMs);
  // The unit is the last letter of the age's key, so "aud_ago_m" with 5 gives "5m ago". Keys added
  // to auditAge must keep ending in their unit letter.
  std::string relative = age.key == "aud_ago_now" ? "just now" : std::to_string(age.n) + age.key.back() + " ago";
  return {{"formatted", std::string(date) + ", " + time}, {"date", date}, {"time", time}, {"relative", relative}};
}

AuditAge auditAge(int64_t ms, int64_t nowMs) {
  const int64_t age = nowMs - ms;
  // A time in the future gives a negative age and also lands here, as after a clock was set back.
  // Further on, the division rounds down: 90 minutes is 1 hour, and 47 hours is 1 day.
  if (age < 60'000) return {"aud_ago_now", 0};
  if (age < 3'600'000) return {"aud_ago_m", age / 60'000};
  if (age < 86'400'000) return {"aud_ago_h", age / 3'600'000};
  return {"aud_ago_d", age / 86'400'000};
}

}  // namespace brisko
