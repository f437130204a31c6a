/*
 * Keeps the application state as a map of named fields that is replaced, not changed, and turns
 * the stored part of it into a JSON snapshot and back. One table, businessFields, says which
 * fields belong to a business, whether each is a list or a single value, and whether it is saved;
 * the empty business and both snapshot writers walk it. Reading goes the other way: it starts from
 * the empty business and lays the stored members over it, passing by the session fields, which
 * have their own initial values.
 */
#include "core/state.hpp"

#include <algorithm>
#include <cstring>

namespace brisko {

namespace {

// One static object, so State::get can return a reference for a name the map lacks.
const Field& absentField() {
  static const Field absent;
  return absent;
}

using Map = std::map<std::string, Field, std::less<>>;

}  // namespace

Json Field::toJson() const {
  if (list) {
    Json arr = Json::array();
    // A null entry becomes JSON null, so the other records keep their positions.
    for (const auto& r : *list) arr.push_back(r ? brisko::toJson(*r) : Json(nullptr));
    return arr;
  }
  return value ? brisko::toJson(*value) : Json(nullptr);
}

State::State() : fields_(std::make_shared<const Map>()) {}

// The reference points into the map this State holds, or to the static absent field, so it must
// not be kept longer than the state it came from.
const Field& State::get(std::string_view name) const {
  auto it = fields_->find(name);
  return it == fields_->end() ? absentField() : it->second;
}

// Asks what the field holds, not its kind in the table: a field that is absent or holds a single
// value reads as the empty list.
const List& State::list(std::string_view name) const {
  const Field& f = get(name);
  return f.list ? f.list : emptyList();
}

const Value& State::value(std::string_view name) const {
  const Field& f = get(name);
  return f.value ? *f.value : Value::null();
}

// Copies the map of fields, not the records behind them, so the cost grows with the number of
// fields and the old state stays as it was. When a name occurs twice in the changes, the later
// entry wins.
State State::with(const FieldChanges& changes) const {
  auto next = std::make_shared<Map>(*fields_);
  for (const auto& [name, field] : changes) {
    if (field.isAbsent()) next->erase(name);
    else (*next)[name] = field;
  }
  return State(std::move(next));
}

// Compares in two passes, because a removed name can only be found in the older map. With a and b
// before, and a changed a and a new c now, the answer is a, c, then b. An added name is caught by
// the first pass, where prev.get gives the absent field.
std::vector<std::string> State::changedFrom(const State& prev) const {
  std::vector<std::string> changed;
  for (const auto& [name, field] : *fields_)
    if (!field.sameAs(prev.get(name))) changed.push_back(name);
  for (const auto& [name, field] : prev.fields())
    if (!fields_->count(name)) changed.push_back(name);
  return changed;
}

// ---- The shape of a business -------------------------------------------

const std::vector<BusinessField>& businessFields() {
  using K = FieldKind;
  // Each row is name, kind and whether the snapshot stores it; the two chat lists at the end are
  // not stored. The order of the rows is the order of the members in the snapshot text, so moving
  // a row changes that text.
  static const std::vector<BusinessField> fields = {
      {"business", K::Value, true},           {"staff", K::List, true},
      {"attendance", K::List, true},          {"advances", K::List, true},
      {"salaries", K::List, true},            {"sales", K::List, true},
      {"expenses", K::List, true},            {"products", K::List, true},
      {"appointments", K::List, true},        {"invoices", K::List, true},
      {"jewellerySales", K::List, true},      {"invoiceSeq", K::Value, true},
      {"invoiceSeqBy", K::Value, true},       {"receiptPrefs", K::Value, true},
      {"invoiceTemplates", K::List, true},    {"deals", K::List, true},
      {"recurring", K::List, true},           {"contacts", K::List, true},
      {"leads", K::List, true},               {"leadCustom", K::List, true},
      {"tickets", K::List, true},             {"feedbacks", K::List, true},
      {"projects", K::List, true},            {"ingredients", K::List, true},
      {"recipes", K::Value, true},            {"students", K::List, true},
      {"batches", K::List, true},             {"fees", K::List, true},
      {"team", K::List, true},                {"agencyProjects", K::List, true},
      {"schoolClasses", K::List, true},       {"sections", K::List, true},
      {"teachers", K::List, true},            {"subjects", K::List, true},
      {"schoolTiming", K::Value, true},       {"timetable", K::List, true},
      {"studentAttendance", K::List, true},   {"marks", K::List, true},
      {"leaveRequests", K::List, true},       {"attendanceAudit", K::List, true},
      {"attendanceRule", K::Value, true},     {"punches", K::List, true},
      {"deviceUserMaps", K::List, true},      {"auditLogs", K::List, true},
      {"invoicePrefs", K::Value, true},       {"clinicPatients", K::List, true},
      {"clinicQueue", K::List, true},         {"clinicPrescriptions", K::List, true},
      {"clinicBills", K::List, true},         {"clinicBeds", K::List, true},
      {"clinicConfig", K::Value, true},       {"clinicDocuments", K::List, true},
      {"clinicInventory", K::List, true},     {"clinicEquipment", K::List, true},
      {"clinicTasks", K::List, true},         {"suppliers", K::List, true},
      {"purchaseBills", K::List, true},       {"supplierPayments", K::List, true},
      {"shortcuts", K::Value, true},          {"creditNotes", K::List, true},
      {"debitNotes", K::List, true},          {"salesOrders", K::List, true},
      {"godowns", K::List, true},             {"orderLinks", K::List, true},
      {"linkInboxDone", K::List, true},       {"aiChats", K::List, true},
      {"assets", K::List, true},              {"auditLogsTrimmed", K::Value, true},
      {"docNoMarks", K::Value, true},
      {"chatConversations", K::List, false},
      {"chatMessages", K::List, false},
  };
  return fields;
}

const BusinessField* findBusinessField(std::string_view name) {
  // Gives nullptr for a session field or an unknown name, so callers have to test the result
  // before reading the kind.
  for (const auto& f : businessFields())
    if (name == f.name) return &f;
  return nullptr;
}

Json emptyBusinessProfile() {
  // A snapshot without a business member loads with this profile, since reading starts from the
  // empty fields.
  return Json{{"name", ""},    {"owner", ""},   {"type", ""},   {"phone", ""},   {"email", ""},
              {"address", ""}, {"gstin", ""},   {"upiId", ""},  {"upiName", ""}, {"qrImage", ""},
              {"sells", "both"}, {"mode", "both"}, {"dialCode", "+91"}, {"currency", "INR"}};
}

const FieldChanges& emptyBusinessFields() {
  static const FieldChanges fields = [] {
    FieldChanges out;
    for (const auto& f : businessFields()) {
      const std::string_view n = f.name;
      // These get no empty value and stay absent until something sets them. In a snapshot they
      // then part ways: invoiceSeqBy is written as {}, aiChats and assets as [], and the other
      // four are left out.
      if (n == "invoiceSeqBy" || n == "invoicePrefs" || n == "clinicConfig" || n == "aiChats" || n == "assets" ||
          n == "auditLogsTrimmed" || n == "docNoMarks")
        continue;
      if (f.kind == FieldKind::List) out.emplace_back(f.name, Field::of(emptyList()));
      else if (n == "business") out.emplace_back(f.name, Field::of(emptyBusinessProfile()));
      else if (n == "invoiceSeq") out.emplace_back(f.name, Field::of(Json(1)));
      else if (n == "receiptPrefs")
        out.emplace_back(f.name, Field::of(Json{{"title", "Payment Receipt"},
                                                {"showQR", true},
                                                {"footer", "Thank you for your business!"}}));
      else if (n == "attendanceRule") out.emplace_back(f.name, Field::of(defaultAttendanceRule()));
      else if (n == "schoolTiming") out.emplace_back(f.name, Field::of(nullRecord()));
      else out.emplace_back(f.name, Field::of(Json::object()));  // recipes, shortcuts
    }
    return out;
  }();
  return fields;
}

const FieldChanges& initialSessionFields() {
  // A fresh state is locked with no active business, so businessOpen is false until both change.
  // The names matter as much as the values: isSessionField looks them up here, so a name added to
  // this list is also ignored when a snapshot is read.
  static const FieldChanges fields = {
      {"locked", Field::of(Json(true))},
      {"hasVault", Field::of(Json(false))},
      {"hydrated", Field::of(Json(false))},
      {"lastSaved", Field::of(nullRecord())},
      {"storageFull", Field::of(Json(false))},
      {"saveFailure", Field::of(nullRecord())},
      {"businesses", Field::of(Json::array())},
      {"activeBizId", Field::of(nullRecord())},
      {"pickBiz", Field::of(Json(false))},
      {"cloudBiz", Field::of(Json::array())},
      {"cloudPending", Field::of(nullRecord())},
      {"syncUrl", Field::of(Json(""))},
      {"syncToken", Field::of(Json(""))},
      {"deviceId", Field::of(Json(""))},
      {"lastSync", Field::of(nullRecord())},
      {"user", Field::of(nullRecord())},
      {"session", Field::of(nullRecord())},
      {"lang", Field::of(Json("en"))},
      {"theme", Field::of(Json("light"))},
      {"devicePrefs", Field::of(Json::object())},
      {"cloudOff", Field::of(Json(false))},
      {"liveSync", Field::of(Json{{"state", "off"}, {"pending", 0}})},
      {"syncNote", Field::of(nullRecord())},
      // Journal entries of the open business that could not be read: while
      // there are any, nothing of its journal is pruned.
      {"journalUnread", Field::of(Json(0))},
  };
  return fields;
}

bool isSessionField(std::string_view name) {
  for (const auto& [n, f] : initialSessionFields())
    if (n == name) return true;
  return false;
}

State initialState() {
  static const State initial = State().with(emptyBusinessFields()).with(initialSessionFields());
  return initial;
}

// ---- Snapshot ----------------------------------------------------------------

namespace {

// The fields a snapshot holds only once they have a value; the others are
// written empty. auditLogsTrimmed and docNoMarks joined later, so a business
// that never needed them keeps the snapshot it always had.
bool leftOutWhenAbsent(std::string_view n) {
  // Four of these have a default that is not empty, such as 1 for invoiceSeq. Left out, they get
  // that default again on reading; written as {}, they would replace it.
  return n == "business" || n == "invoiceSeq" || n == "receiptPrefs" || n == "attendanceRule" ||
         n == "invoicePrefs" || n == "clinicConfig" || n == "auditLogsTrimmed" || n == "docNoMarks";
}

// Writes the snapshot into `out`, calling `flush(out)` after each record
// (which may hand the text on and empty it); `records`, when given, writes
// the records its own way.
template <class Flush>
void writeSnapshotInto(std::string& out, const State& state, Flush&& flush, const SnapshotRecords& records = {}) {
  // One record: false when it was left out (nothing written, not even its comma).
  auto record = [&](std::string_view field, const RecordPtr& r, bool comma) {
    // Taken before the comma, so cutting back to it removes the comma and whatever the callback
    // wrote before it chose to leave the record out.
    const size_t mark = out.size();
    if (comma) out.push_back(',');
    // A null record never reaches the callback and is written as null. For an answer other than
    // LeftOut or AsIs, the callback has already put its own text into out.
    const RecordWritten how = records && r ? records(field, r, out) : RecordWritten::AsIs;
    if (how == RecordWritten::LeftOut) {
      out.resize(mark);
      return false;
    }
    if (how == RecordWritten::AsIs) {
      if (r) writeJson(out, *r);
      else out.append("null");
    }
    return true;
  };
  out.push_back('{');
  bool first = true;
  for (const auto& f : businessFields()) {
    if (!f.stored) continue;
    const Field& field = state.get(f.name);
    const std::string_view n = f.name;
    // JSON.stringify leaves out a field whose value is undefined.
    if (field.isAbsent() && leftOutWhenAbsent(n)) continue;
    // Comes after the checks that skip a field, so a skipped field leaves no comma behind, even
    // when it is the first one.
    if (!first) out.push_back(',');
    first = false;
    appendJsonString(out, n);
    out.push_back(':');
    // What the field holds decides the form; the kind in the table is used only when the field is
    // absent.
    if (field.list) {
      out.push_back('[');
      bool any = false;
      for (const RecordPtr& r : *field.list) {
        // The call has to stand before the ||, or records after the first written one would be
        // short-circuited away. With A left out and B and C kept, any is still false at B, so B
        // gets no comma, C gets one, and the text is [B,C].
        any = record(n, r, any) || any;
        flush(out);
      }
      out.push_back(']');
    } else if (field.value) {
      // The name and colon are already written, so a value that is left out needs null to keep the
      // JSON valid.
      if (!record(n, field.value, false)) out.append("null");
    } else if (f.kind == FieldKind::List) {
      out.append("[]");
    } else if (n == "schoolTiming") {
      out.append("null");
    } else {
      out.append("{}");  // recipes, invoiceSeqBy, shortcuts
    }
    flush(out);
  }
  // No flush follows the closing brace, so a caller that hands the text on in slices must pass on
  // what remains.
  out.push_back('}');
}

}  // namespace

void appendBusinessSnapshot(std::string& out, const State& state) {
  // The flush does nothing, so the whole text gathers in out, after anything it already held.
  writeSnapshotInto(out, state, [](std::string&) {});
}

bool writeBusinessSnapshot(const State& state, const std::function<bool(std::string_view)>& out,
                           const SnapshotRecords& records) {
  constexpr size_t kSlice = size_t{1} << 20;
  std::string buffer;
  // The size is tested only after a record or field is written, so the text can pass 1 MiB by that
  // last piece; the extra 64 KiB gives it room.
  buffer.reserve(kSlice + 64 * 1024);
  bool ok = true;
  writeSnapshotInto(
      buffer, state,
      [&](std::string& text) {
        // Slices go out once they reach 1 MiB, so their sizes vary. After out has answered false
        // it is not called again.
        if (text.size() < kSlice || !ok) return;
        ok = out(text);
        text.clear();
      },
      records);
  // Hands on the tail with the closing brace. A business that never fills a slice goes out whole
  // in this one call.
  ok = ok && out(buffer);
  // The text was the business in clear.
  explicit_bzero(buffer.data(), buffer.capacity());
  return ok;
}

std::string businessSnapshot(const State& state) {
  std::string out;
  out.reserve(1 << 16);
  appendBusinessSnapshot(out, state);
  return out;
}

// Builds the same members as writeSnapshotInto, as a tree instead of text. The empty values for
// absent fields are chosen separately in each, so a new special case belongs in both.
Json businessSnapshotJson(const State& state) {
  Json out = Json::object();
  for (const auto& f : businessFields()) {
    if (!f.stored) continue;
    const Field& field = state.get(f.name);
    const std::string_view n = f.name;
    if (field.isAbsent() && leftOutWhenAbsent(n)) continue;
    if (!field.isAbsent()) out[f.name] = field.toJson();
    else if (f.kind == FieldKind::List) out[f.name] = Json::array();
    else if (n == "schoolTiming") out[f.name] = nullptr;
    else out[f.name] = Json::object();
  }
  return out;
}

namespace {

// Lays `field` over the empty business under `name`.
void putField(FieldChanges& out, std::string_view name, Field field) {
  // Replaces in place, so a name stays single and the last value given wins. A name the empty
  // business lacks, such as assets, is appended.
  for (auto& [n, f] : out)
    if (n == name) {
      f = std::move(field);
      return;
    }
  out.emplace_back(std::string(name), std::move(field));
}

// An unknown name counts as no list, so its value is kept as one piece.
bool isListField(std::string_view name) {
  const BusinessField* def = findBusinessField(name);
  return def && def->kind == FieldKind::List;
}

}  // namespace

Result<FieldChanges> readBusinessSnapshot(std::string_view text) {
  auto members = parseMembers(text, isListField);
  if (!members.ok()) return Error{members.error()};
  // A copy of the shared defaults, so members missing from the text keep their empty value:
  // {"invoiceSeq":7} gives 7 there and the empty business elsewhere.
  FieldChanges out = emptyBusinessFields();
  for (auto& m : members.value()) {
    // A member named locked or session in the text is dropped here, so opening a snapshot cannot
    // change who is working or the lock.
    if (isSessionField(m.name)) continue;
    if (m.list) putField(out, m.name, Field::of(std::move(m.list)));
    else putField(out, m.name, Field::of(std::move(m.value)));
  }
  return out;
}

FieldChanges loadBusinessFields(const Value& stored) {
  FieldChanges out = emptyBusinessFields();
  for (const auto& [key, value] : stored.items()) {
    // A list field whose stored value is not an array goes to the second branch and is kept as a
    // single value; State::list then reads it as empty.
    if (isListField(key) && value.is_array()) {
      Records records;
      records.reserve(value.size());
      for (const Value& item : value) records.push_back(makeRecord(item));
      putField(out, key, Field::of(makeList(std::move(records))));
    } else if (!isSessionField(key)) {
      putField(out, key, Field::of(makeRecord(value)));
    }
  }
  return out;
}

// ---- Exported defaults -------------------------------------------------------

const Json& defaultAttendanceRule() {
  // The inner braces differ in meaning: {0} is an array of one number, while the name and number
  // pairs under entitlements make an object. The empty holidays need Json::array(), as empty
  // braces would not give an array.
  static const Json rule = {
      {"weeklyOffs", {0}},
      {"holidays", Json::array()},
      {"shiftStart", "09:00"},
      {"shiftEnd", "18:00"},
      {"graceMinutes", 10},
      {"halfDayHours", 4},
      {"flagMissingPunch", true},
      {"entitlements", {{"casual", 12}, {"sick", 12}, {"earned", 18}, {"emergency", 0}, {"unpaid", 0}}},
  };
  return rule;
}

const Json& modulesList() {
  static const Json modules = [] {
    const std::pair<const char*, const char*> keys[] = {
        {"home", "Dashboard"},     {"sales", "Sales"},       {"deals", "Deals"},
        {"staff", "Staff"},        {"attendance", "Attendance"}, {"leave", "Leave"},
        {"salary", "Salary"},      {"bookings", "Bookings"}, {"invoices", "Invoices"},
        {"calculator", "Calculator"}, {"reports", "Reports"}, {"crm", "CRM"},
        {"projects", "Projects"},  {"audit", "Activity Logs"}, {"undo", "Undo entries"},
    };
    Json out = Json::array();
    for (const auto& [key, label] : keys) out.push_back({{"key", key}, {"label", label}});
    return out;
  }();
  return modules;
}

// fieldForPage erases these names from the profile before the page gets it, so a new profile field
// meant for the owner alone must be added here.
const std::vector<const char*>& profileSecretFields() {
  // webConnKey: the website connection key (account/website.hpp).
  static const std::vector<const char*> secrets = {"securityQuestion", "smtpPass", "webConnKey"};
  return secrets;
}

// The overload for Value below has to keep the same fallback, or one business could appear under
// two names.
std::string businessDisplayName(const Json& profile) {
  std::string name = textField(profile, "name");
  return name.empty() ? "My Business" : name;
}

std::string businessDisplayName(const Value& profile) {
  std::string name = textField(profile, "name");
  return name.empty() ? "My Business" : name;
}

}  // namespace brisko
