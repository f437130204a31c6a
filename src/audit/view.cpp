/*
 * Turns the stored audit log into what the activity log screen shows and into a CSV text. Both
 * paths start the same way: auditFilterFrom reduces the page's filter to known values, and
 * filterAuditEntries returns pointers to the matching entries in order. auditView then builds rows
 * up to the limit and counts its figures over the whole log, while auditCsv writes every match.
 * The pointers stay valid only while the state's list is held, so both functions copy what they
 * return. The current time comes in as nowMs, which keeps ranges and relative times within one
 * call consistent.
 */
#include "audit/view.hpp"

#include <algorithm>
#include <ctime>
#include <limits>
#include <set>

#include "audit/audit.hpp"
#include "audit/undo.hpp"
#include "core/csv.hpp"
#include "core/dates.hpp"
#include "core/records.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

constexpr int64_t kDayMs = 86'400'000;
constexpr int64_t k7DaysMs = 604'800'000;
constexpr int64_t k30DaysMs = 2'592'000'000;

// The order here must match the cells auditCsv writes for each entry, since nothing but position
// ties a name to its value.
constexpr const char* kCsvColumns[] = {
    "Timestamp (UTC)", "Local Date & Time", "Event ID", "Actor Type", "Actor Name", "Actor ID",
    "Module",          "Action",            "Entity Type", "Entity ID", "Outcome",   "Summary",
    "Reason",          "Source",            "Correlation ID", "Diff Summary"};

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 0x7F would be where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool oneOf(std::string_view v, std::initializer_list<const char*> allowed) {
  return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return v == a; });
}

// Local midnight `daysBack` days before the day of `nowMs`.
int64_t localMidnight(int64_t nowMs, int daysBack) {
  std::time_t t = static_cast<std::time_t>(nowMs / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  // The day may drop to zero or below; mktime carries it into the month before. One day back from
  // the 1st gives day 0, which becomes the last day of the previous month.
  tm.tm_mday -= daysBack;
  // -1 makes mktime work out daylight saving for the target day instead of keeping the flag of the
  // day of nowMs.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm)) * 1000;
}

// Member names the filter and the figures read from every entry.
const Key kModule{"module"}, kActorType{"actorType"}, kActorId{"actorId"}, kActorName{"actorName"},
    kOutcome{"outcome"}, kCorrelationId{"correlationId"}, kTimestamp{"timestamp"}, kSummary{"summary"},
    kAction{"action"}, kEntityId{"entityId"}, kEntityType{"entityType"};

// A member as textField reads it, without copying a text that is one
// already: the filter and the figures read several members of each of up
// to a thousand entries on every refresh. Any other kind is written into
// `scratch`, which the view then points into.
std::string_view memberText(const Value& e, const Key& key, std::string& scratch) {
  const Value* v = e.find(key);
  if (v && v->is_string()) return v->string();
  // A view into scratch lasts only until the next call that writes to the same scratch, so callers
  // compare or copy the text before they read another member.
  scratch = v ? textField(e, keyText(key.id())) : std::string();
  return scratch;
}

// A timestamp that cannot be parsed gives the smallest int64, which filterAuditEntries uses as its
// mark for "no known time".
int64_t entryMs(const Value& entry) {
  std::string scratch;
  int64_t ms = 0;
  return parseInstantMs(memberText(entry, kTimestamp, scratch), ms) ? ms : std::numeric_limits<int64_t>::min();
}

// A value as a row shows it: text as it is, other values as JSON, empty as "—".
std::string valueText(const Value* v) {
  // Only missing, null and empty text become the dash; a zero or false still shows as its JSON
  // text.
  if (!v || v->is_null()) return "—";
  if (v->is_string()) return v->string().empty() ? "—" : std::string(v->string());
  return toJsonText(*v);
}

// Entries of these two actions get their text built from the actor's name, in both displaySummary
// and displaySaid, whatever summary was stored.
bool isLogin(const Value& e) {
  const std::string action = textField(e, "action");
  return action == "security.unlock" || action == "security.staff_login";
}

std::string displaySummary(const Value& e) {
  if (isLogin(e)) return textField(e, "actorName") + " logged in";
  return textField(e, "summary");
}

// The summary by its catalogue text, when there is one: entries written
// before entries named theirs keep only the stored English.
Json displaySaid(const Value& e) {
  if (isLogin(e)) return Said{"aud_sum_logged_in", {{"name", textField(e, "actorName")}}}.json();
  const Value* said = field(e, "said");
  return said && said->is_object() ? toJson(*said) : Json(nullptr);
}

Json agoJson(const Value& e, int64_t nowMs) {
  int64_t ms = 0;
  // An unreadable timestamp falls back to the "now" key with 0, so a row has an age text in every
  // case.
  const AuditAge age = parseInstantMs(textField(e, "timestamp"), ms) ? auditAge(ms, nowMs) : AuditAge{"aud_ago_now", 0};
  return {{"key", age.key}, {"n", age.n}};
}

// Joins the changes into one cell. A stock change from 5 to null reads "stock: 5 -> —", and
// further fields follow after "; ".
std::string diffSummary(const Value& e) {
  std::string out;
  if (const Value* diff = field(e, "diff"); diff && diff->is_object())
    for (const auto& [key, change] : diff->items()) {
      if (!out.empty()) out += "; ";
      out.append(key).append(": ").append(valueText(field(change, "old")));
      out.append(" -> ").append(valueText(field(change, "new")));
    }
  return out;
}

}  // namespace

// A value outside the known lists leaves the default in place, so an unknown range acts as "all"
// instead of matching nothing. auditView sends the resulting filter back, and the page can see
// what was really applied.
AuditFilter auditFilterFrom(const Json& f) {
  AuditFilter out;
  if (!f.is_object()) return out;
  if (const std::string m = textField(f, "module");
      oneOf(m, {"all", "sales", "staff", "inventory", "finance", "security", "settings"}))
    out.module = m;
  if (const std::string a = textField(f, "actorType"); oneOf(a, {"owner", "staff", "system", "integration"}))
    out.actorType = a;
  if (const std::string o = textField(f, "outcome"); oneOf(o, {"success", "failure", "denied"})) out.outcome = o;
  if (const std::string r = textField(f, "range"); oneOf(r, {"all", "today", "yesterday", "7days", "30days"}))
    out.range = r;
  out.search = trimText(textField(f, "search"));
  out.trace = trimText(textField(f, "trace"));
  // The bounds also reject NaN, since both comparisons fail for it, and they keep the cast within
  // range. Fractions are cut: 45.9 gives 45.
  if (const double l = jsNumber(f.value("limit", Json(nullptr))); l > 0 && l < 1e9) out.limit = static_cast<size_t>(l);
  return out;
}

std::vector<const Value*> filterAuditEntries(const Records& entries, const AuditFilter& f, int64_t nowMs) {
  const std::string query = lower(f.search);
  // The range is half-open: from is included and until is not. Left at the extremes, the two
  // bounds let every readable time through.
  int64_t from = std::numeric_limits<int64_t>::min(), until = std::numeric_limits<int64_t>::max();
  // Today has no upper bound, so an entry stamped later than nowMs still passes. Yesterday ends at
  // today's midnight, and an entry at exactly that moment counts as today. The 7 and 30 day ranges
  // count back from nowMs itself, not from a midnight: at 15:00 the 7 day range starts at an
  // instant 168 hours earlier.
  if (f.range == "today") from = localMidnight(nowMs, 0);
  else if (f.range == "yesterday") from = localMidnight(nowMs, 1), until = localMidnight(nowMs, 0);
  else if (f.range == "7days") from = nowMs - k7DaysMs;
  else if (f.range == "30days") from = nowMs - k30DaysMs;

  std::vector<std::pair<int64_t, const Value*>> kept;
  std::string scratch;
  for (const auto& r : entries) {
    const Value& e = *r;
    // The plain comparisons come first, so entries they reject cost neither a timestamp parse nor
    // a text search.
    if (f.module != "all" && memberText(e, kModule, scratch) != f.module) continue;
    if (!f.actorType.empty() && memberText(e, kActorType, scratch) != f.actorType) continue;
    if (!f.outcome.empty() && memberText(e, kOutcome, scratch) != f.outcome) continue;
    if (!f.trace.empty() && memberText(e, kCorrelationId, scratch) != f.trace) continue;
    const int64_t ms = entryMs(e);
    // An entry without a readable time cannot be placed in a range, so it is listed only under
    // "all".
    if (f.range != "all" && (ms == std::numeric_limits<int64_t>::min() || ms < from || ms >= until)) continue;
    if (!query.empty()) {
      bool hit = false;
      // The query has to occur within a single member; it is not matched across two. The summary
      // searched is the stored one, not the text displaySummary makes for logins.
      for (const Key* key : {&kSummary, &kActorName, &kAction, &kEntityId, &kEntityType, &kCorrelationId})
        if (lower(memberText(e, *key, scratch)).find(query) != std::string::npos) {
          hit = true;
          break;
        }
      if (!hit) continue;
    }
    // The parsed time is kept beside the pointer so that the sort does not parse timestamps again
    // at each comparison.
    kept.emplace_back(ms, &e);
  }
  // Being stable, the sort leaves entries of the same millisecond in their stored order. Entries
  // without a readable time hold the smallest value and therefore come last.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<const Value*> out;
  out.reserve(kept.size());
  for (const auto& [ms, e] : kept) out.push_back(e);
  return out;
}

Json auditView(const State& state, const Json& filterArg, int64_t nowMs) {
  const AuditFilter f = auditFilterFrom(filterArg);
  const Records& all = *state.list("auditLogs");
  const std::vector<const Value*> listed = filterAuditEntries(all, f, nowMs);
  // The right depends on the session alone, so it is worked out once and used for each row.
  const bool mayUndo = canUndoAs(state.value("session"));

  Json rows = Json::array();
  // Only rows within the limit are built, because each one copies its entry and runs undoCheck.
  for (size_t i = 0; i < listed.size() && i < f.limit; ++i) {
    const Value& e = *listed[i];
    const std::string outcome = textField(e, "outcome");
    Json diffRows = Json::array();
    if (const Value* diff = field(e, "diff"); diff && diff->is_object())
      for (const auto& [key, change] : diff->items())
        diffRows.push_back({{"field", key}, {"old", valueText(field(change, "old"))}, {"new", valueText(field(change, "new"))}});
    const std::string entityType = textField(e, "entityType"), entityId = textField(e, "entityId");
    // Three separate answers go to the page: undoable is about the kind of action, allowed about
    // the session, and check, added below, about this entry in the present state.
    Json undo = {{"undoable", isUndoable(textField(e, "action"))}, {"allowed", mayUndo}};
    if (!textField(e, "undoneAt").empty()) {
      undo["undone"] = true;
      undo["undoneBy"] = textField(e, "undoneBy");
      undo["undoneAtText"] = formatAuditTimestamp(textField(e, "undoneAt"), nowMs)["formatted"];
    } else {
      undo["undone"] = false;
    }
    undo["check"] = undoCheckJson(undoCheck(e, state));
    const Json when = formatAuditTimestamp(textField(e, "timestamp"), nowMs);
    Json view = {{"summary", displaySummary(e)},
                 {"said", displaySaid(e)},
                 {"formatted", when["formatted"]},
                 {"relative", when["relative"]},
                 {"ago", agoJson(e, nowMs)},
                 {"badges",
                  {{"failed", outcome == "failure"},
                   {"denied", outcome == "denied"},
                   {"undone", !textField(e, "undoneAt").empty()}}},
                 {"entityTarget", entityType.empty() && entityId.empty() ? "N/A" : trimText(entityType + " " + entityId)},
                 {"diffRows", std::move(diffRows)},
                 {"trace", textField(e, "correlationId")},
                 {"undo", std::move(undo)}};
    // The view is added to a copy, so the stored entry stays as it is.
    Json row = toJson(e);
    row["view"] = std::move(view);
    rows.push_back(std::move(row));
  }

  std::set<std::string, std::less<>> actors;
  size_t security = 0, flagged = 0;
  std::string scratch, actor;
  // The figures run over the whole log, so changing the filter does not move them.
  for (const auto& r : all) {
    // An actor without an id is told apart by name.
    if (const std::string_view id = memberText(*r, kActorId, scratch); !id.empty())
      actor.assign("id:").append(id);
    else
      actor.assign("name:").append(memberText(*r, kActorName, scratch));
    // The prefixes keep an id apart from a name spelled the same. The set stores its own copy,
    // which lets the actor buffer be reused for the next entry.
    actors.insert(actor);
    if (memberText(*r, kModule, scratch) == "security") ++security;
    // This view may point into scratch, so no other member may be read through scratch before the
    // comparison below.
    const std::string_view outcome = memberText(*r, kOutcome, scratch);
    if (outcome == "failure" || outcome == "denied") ++flagged;
  }
  // Module, search and trace are left out of this count: staff entries of today within the sales
  // module give 2.
  const int filterCount = (f.actorType.empty() ? 0 : 1) + (f.outcome.empty() ? 0 : 1) + (f.range == "all" ? 0 : 1);
  // With 45 matches and a limit of 30, shown is 30 and hasMore is true; with 20 matches, shown is
  // 20 and hasMore is false.
  const size_t shown = std::min(listed.size(), f.limit);
  // Here total counts the matches of the filter, while totalEvents in the figures counts the whole
  // log.
  return {{"entries", std::move(rows)},
          {"removed", removedEntries(state, nowMs)},
          {"total", listed.size()},
          {"shown", shown},
          {"hasMore", listed.size() > shown},
          {"figures",
           {{"totalEvents", all.size()}, {"activeActors", actors.size()}, {"security", security}, {"flagged", flagged}}},
          {"filterCount", filterCount},
          {"canUndo", mayUndo},
          {"filter",
           {{"module", f.module},
            {"actorType", f.actorType},
            {"outcome", f.outcome},
            {"range", f.range},
            {"search", f.search},
            {"trace", f.trace.empty() ? Json(nullptr) : Json(f.trace)},
            {"limit", f.limit}}}};
}

Json removedEntries(const State& state, int64_t nowMs) {
  const Value& trimmed = state.value(kAuditTrimmedField);
  // A missing count reads as 0, so a record without one also gives null, which callers take as
  // nothing removed.
  if (!trimmed.is_object() || trimmed.value("count", int64_t{0}) <= 0) return nullptr;
  const std::string until = textField(trimmed, "until");
  return {{"count", trimmed.value("count", int64_t{0})},
          {"until", until},
          {"untilText", until.empty() ? Json("") : formatAuditTimestamp(until, nowMs)["formatted"]}};
}

std::string removedSentence(const Json& removed) {
  const std::string count = std::to_string(removed.value("count", int64_t{0}));
  const std::string until = textField(removed, "untilText");
  // Without a known time the sentence ends right after the limit.
  return count + " older entries were removed on this device to keep the newest " + std::to_string(kAuditLogLimit) +
         (until.empty() ? "." : "; the newest of them was from " + until + ".");
}

std::string auditCsvFileName(const std::string& businessName, int64_t nowMs) {
  std::string name = trimText(businessName);
  if (name.empty()) name = "Business";
  // Runs of white space become one "-"; characters a file name cannot carry do too.
  std::string slug;
  // Tracks whether the last character written stands for a gap, so that neighbouring gaps share
  // one dash: "Blue  Sky: Tea" becomes "blue-sky-tea".
  bool inGap = false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    const bool gap = std::isspace(u) || u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
                     c == '"' || c == '<' || c == '>' || c == '|';
    if (gap) {
      if (!inGap) slug.push_back('-');
      inGap = true;
    } else {
      slug.push_back(static_cast<char>(std::tolower(u)));
      inGap = false;
    }
  }
  while (slug.find("..") != std::string::npos) slug.replace(slug.find(".."), 2, "-");
  // The loop above has replaced double dots until none were left, so "a...b" arrives here as
  // "a-.b". The first ten characters of the instant are its date.
  return "brisko-activity-log-" + slug + "-" + isoInstant(nowMs).substr(0, 10) + ".csv";
}

Json auditCsv(const State& state, const Json& filterArg, int64_t nowMs) {
  const AuditFilter f = auditFilterFrom(filterArg);
  // The limit in the filter is not applied here; it only pages the screen.
  const std::vector<const Value*> listed = filterAuditEntries(*state.list("auditLogs"), f, nowMs);
  // The byte-order mark tells spreadsheet programs the text is UTF-8, so
  // rupee signs and Indian scripts do not garble.
  std::string text = "\xEF\xBB\xBF";
  // Writes cells and commas but no line end. Callers add the line break between lines themselves,
  // which leaves none after the last one.
  auto row = [&](const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i) text.push_back(',');
      appendCsvCell(text, cells[i]);
    }
  };
  const Json removed = removedEntries(state, nowMs);
  if (!removed.is_null()) {
    // The notice is a line with a single cell, so when it is present the column names are on the
    // second line.
    row({removedSentence(removed)});
    text.push_back('\n');
  }
  row({std::begin(kCsvColumns), std::end(kCsvColumns)});
  for (const Value* e : listed) {
    text.push_back('\n');
    // One cell for each name in kCsvColumns, in the same order; a new column has to be added in
    // both places. Logins appear with their stored summary here, unlike on the screen.
    row({textField(*e, "timestamp"), formatAuditTimestamp(textField(*e, "timestamp"), nowMs)["formatted"].get<std::string>(),
         textField(*e, "id"), textField(*e, "actorType"), textField(*e, "actorName"), textField(*e, "actorId"),
         textField(*e, "module"), textField(*e, "action"), textField(*e, "entityType"), textField(*e, "entityId"),
         textField(*e, "outcome"), textField(*e, "summary"), textField(*e, "reason"), textField(*e, "source"),
         textField(*e, "correlationId"), diffSummary(*e)});
  }
  // The count covers entries only, not the notice or the column names.
  return {{"fileName", auditCsvFileName(textField(state.value("business"), "name"), nowMs)},
          {"mime", "text/csv;charset=utf-8"},
          {"count", listed.size()},
          {"text", text}};
}

}  // namespace brisko
