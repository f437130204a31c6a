#pragma once
// Reading the members of inventory records with one body for both kinds of
// record: a stored one (a Value) and one being built (a Json: a movement's
// new item, an item form's record, an item the page sends to a pure view).
//
// The inventory's helpers (stock, precision, status, margin) run once per
// item in loops over the whole products list, several per item, so a stored
// record is read by member numbers looked up once (Key) rather than by text.
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace brisko {

// A member name for both kinds: its text for a Json, its number for a Value.
// Made once per name (`const MemberName kStock{"stock"};`) at namespace scope.
class MemberName {
 public:
  explicit MemberName(std::string_view text) : text_(text), key_(text) {}
  std::string_view text() const { return text_; }
  const Key& key() const { return key_; }

 private:
  std::string_view text_;
  Key key_;
};

// The member, or nullptr (also for a record that is no object).
inline const Value* member(const Value& record, const MemberName& name) { return record.find(name.key()); }
inline const Json* member(const Json& record, const MemberName& name) { return field(record, name.text()); }

// The text of a string value, as a view into the record; empty for anything
// else or for no value. The view lives as long as the record.
inline std::string_view textOf(const Value* v) { return v ? v->string() : std::string_view(); }
inline std::string_view textOf(const Json* v) {
  return v && v->is_string() ? std::string_view(v->get_ref<const std::string&>()) : std::string_view();
}

// textField by a MemberName: texts as they are, absent or null as "", numbers
// in JavaScript's form. A text is copied straight out; only another kind goes
// through textField, so the two readings can never differ.
template <class Record>
std::string memberText(const Record& record, const MemberName& name) {
  const auto* v = member(record, name);
  if (!v) return {};
  if (v->is_string()) return std::string(textOf(v));
  return textField(record, name.text());
}

// Whether memberText(record, name) == want, without copying a text member.
template <class Record>
bool memberTextIs(const Record& record, const MemberName& name, std::string_view want) {
  const auto* v = member(record, name);
  if (v && v->is_string()) return textOf(v) == want;
  return memberText(record, name) == want;
}

// Number() of a value, 0 when it is missing or reads as no finite number.
template <class V>
double numberOr0(const V* v) {
  if (!v) return 0;
  const double d = v->is_number() ? v->template get<double>() : jsNumber(*v);
  return std::isfinite(d) ? d : 0;
}

// numOr0 (inventory/quantity.hpp) by a MemberName.
template <class Record>
double numOr0(const Record& record, const MemberName& name) {
  return numberOr0(member(record, name));
}

// Asks for record i + 4 of a list while record i is read: a record is one
// block, so its first cache lines hold what the next reads need.
inline void prefetchAhead(const Records& list, size_t i) {
  constexpr size_t kAhead = 4;
  if (i + kAhead < list.size()) __builtin_prefetch(list[i + kAhead].get());
}

// A stored value put into an answer, or null when there is none.
inline Json jsonOrNull(const Value* v) { return v ? toJson(*v) : Json(nullptr); }

}  // namespace brisko
