#pragma once
// The business state and the device/session fields beside it.
//
// A State is an immutable set of top-level fields. Each field is absent, a
// value (one record) or a list of records. Changing a
// field makes a new State that shares every other field, so unchanged
// records and lists keep their identity.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"

namespace brisko {

struct Field {
  RecordPtr value;  // set for a plain value (object, number, text, null)
  List list;        // set for a list of records

  static Field of(RecordPtr v) { return Field{std::move(v), nullptr}; }
  static Field of(const Json& v) { return Field{makeRecord(v), nullptr}; }
  static Field of(List l) { return Field{nullptr, std::move(l)}; }
  static Field absent() { return Field{}; }

  bool isAbsent() const { return !value && !list; }
  bool isList() const { return static_cast<bool>(list); }
  // Same identity: the change journal tells changed fields apart this way.
  bool sameAs(const Field& o) const { return value == o.value && list == o.list; }
  // The field as one JSON value (a list becomes an array; absent gives null).
  Json toJson() const;
};

using FieldChanges = std::vector<std::pair<std::string, Field>>;

class State {
 public:
  State();

  // The field, or an absent field.
  const Field& get(std::string_view name) const;
  bool has(std::string_view name) const { return !get(name).isAbsent(); }
  // The list, or the shared empty list when the field is absent or not a list.
  const List& list(std::string_view name) const;
  // The value, or null when absent (a list reads as null here).
  const Value& value(std::string_view name) const;

  // A new state with the given fields replaced (an absent Field removes one).
  State with(const FieldChanges& changes) const;
  // Names of the fields whose identity differs from `prev`.
  std::vector<std::string> changedFrom(const State& prev) const;

  const std::map<std::string, Field, std::less<>>& fields() const { return *fields_; }

 private:
  explicit State(std::shared_ptr<const std::map<std::string, Field, std::less<>>> f) : fields_(std::move(f)) {}
  std::shared_ptr<const std::map<std::string, Field, std::less<>>> fields_;
};

// ---- The shape of a business -------------------------------------------

enum class FieldKind { List, Value };

struct BusinessField {
  const char* name;
  FieldKind kind;
  bool stored;  // part of the business snapshot
};

// Every business field, in the order of the business snapshot; the fields
// that are never stored come last.
const std::vector<BusinessField>& businessFields();
const BusinessField* findBusinessField(std::string_view name);

// The empty business state (EMPTY_STATE): every field with its empty value;
// `invoiceSeqBy`, `invoicePrefs`, `clinicConfig`, `aiChats` and `assets` are absent.
const FieldChanges& emptyBusinessFields();
// The empty business profile.
Json emptyBusinessProfile();

// The device and session fields with their initial values.
const FieldChanges& initialSessionFields();
bool isSessionField(std::string_view name);

// The state at start: locked, no vault, not hydrated, empty business.
State initialState();

// The business snapshot: stored fields in snapshot order, compact JSON.
// Absent lists are written as [], absent maps as {}, an absent
// `schoolTiming` as null; absent `invoicePrefs`/`clinicConfig` are left out.
std::string businessSnapshot(const State& state);
void appendBusinessSnapshot(std::string& out, const State& state);
// How a snapshot's records are written when not as they are (the staff
// copy's, with owner-only values sealed): writes the record of `field` to
// `out` and gives Written, gives AsIs to have it written as it is, or
// LeftOut to leave it out of its list. Value fields come as their one record.
enum class RecordWritten { Written, AsIs, LeftOut };
using SnapshotRecords = std::function<RecordWritten(std::string_view field, const RecordPtr& record, std::string& out)>;
// The same text handed to `out` in slices of about a mebibyte, so a save
// never holds it whole; false when `out` refused a slice (it then hears no more).
bool writeBusinessSnapshot(const State& state, const std::function<bool(std::string_view)>& out,
                           const SnapshotRecords& records = {});
// The snapshot as a JSON value (same content as the text).
Json businessSnapshotJson(const State& state);

// Reads a business snapshot: its fields laid over the empty state, each
// element of a list field a record of its own. Text that is not a JSON
// object is refused.
Result<FieldChanges> readBusinessSnapshot(std::string_view text);
// The business fields of a value already read (an export file's data),
// laid over the empty state the same way; the records are copies.
FieldChanges loadBusinessFields(const Value& stored);

// The empty business's attendance rule (DEFAULT_ATTENDANCE_RULE; the staff
// area exports it).
const Json& defaultAttendanceRule();
// MODULES: the permission keys [{key, label}] in order.
const Json& modulesList();
// Profile fields that are secrets (the recovery answer, the mailbox
// password): sealed in the staff copy and left out of the readable export.
const std::vector<const char*>& profileSecretFields();
// "My Business" wherever a name is needed and the name is empty.
std::string businessDisplayName(const Json& profile);
std::string businessDisplayName(const Value& profile);

}  // namespace brisko
