#pragma once
// JSON text in and out: the strict reader, the JavaScript-exact writer and
// the readers of fields, for records (core/value.hpp) and for the general
// JSON library's values alike.
//
// All JSON text the program writes (snapshots, exports, bridge answers) comes
// from writeJson below, which prints numbers exactly as JavaScript's
// JSON.stringify does, so text compares and digests agree with the stored
// formats.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "core/value.hpp"

namespace brisko {

// The general JSON library's value: for small documents at the edges (bridge
// messages, settings, registry entries) and for building a record before it
// is kept. Business records themselves are Values (core/value.hpp).
using Json = nlohmann::ordered_json;

// A record holding `value`.
RecordPtr makeRecord(const Json& value);
// A record's value as the general library's, for editing a copy or for
// putting into an answer. Never implicit: a function that takes a Json and
// hands back a pointer into it would point into a temporary copy.
Json toJson(const Value& value);

// How deep documents may nest. The reader refuses anything deeper than
// kMaxNesting. Call arguments are refused beyond kMaxCallNesting, far below
// it: a record the page sends is stored a few levels down inside the
// business's snapshot (snapshot, list, record, its own lists), and must
// still read back when the business is opened again.
inline constexpr int kMaxNesting = 1000;
inline constexpr int kMaxCallNesting = 64;
// The nesting depth of a value: 0 for a scalar, 1 for a flat list or object.
int nestingDepth(const Json& value);
int nestingDepth(const Value& value);

// Parses JSON text. Invalid text gives an Error naming the position. A
// repeated member name keeps its first place and its last value, as
// JSON.parse does; numbers beyond a double's range read as JSON.parse reads
// them (±Infinity, ±0).
Result<Json> parseJson(std::string_view text);
// Parses JSON text into one record.
Result<RecordPtr> parseRecord(std::string_view text);

// A member of an object read by parseMembers: a list of records, or one record.
struct ParsedMember {
  std::string name;
  RecordPtr value;  // set for a member read as one record
  List list;        // set for a member read as a list of records
};
// Parses a JSON object whose members named by `isList` hold lists (the
// business snapshot): each element of such a member's list becomes a record
// of its own; every other member, or one whose value is no list, is one
// record. Text that is not an object is refused.
Result<std::vector<ParsedMember>> parseMembers(std::string_view text,
                                               const std::function<bool(std::string_view)>& isList);

// JavaScript's Number.prototype.toString for a double: shortest round-trip
// digits, "5" not "5.0", exponent forms "1e+21" and "1e-7". NaN and the
// infinities print as JSON.stringify prints them: "null".
void appendJsNumber(std::string& out, double value);
std::string jsNumberText(double value);

// Writes compact JSON (JSON.stringify(value)).
void writeJson(std::string& out, const Json& value);
void writeJson(std::string& out, const Value& value);
// Writes the records as one compact JSON array (a missing record as null).
void writeJsonArray(std::string& out, const Records& records);
std::string toJsonText(const Json& value);
std::string toJsonText(const Value& value);
// Writes JSON indented by `indent` spaces per level (JSON.stringify(value, null, indent)).
std::string toPrettyJson(const Json& value, int indent = 2);
std::string toPrettyJson(const Value& value, int indent = 2);
// A record's value equals one of the general library's with the same JSON
// meaning. (Without this, the library's conversion to text would be taken
// for the comparison with a text, and throw.)
bool operator==(const Value& a, const Json& b);
// A value as compact JSON, for test failures and logs.
std::ostream& operator<<(std::ostream& out, const Value& value);
// Writes a JSON string literal with JSON.stringify's escapes.
void appendJsonString(std::string& out, std::string_view text);

// Reads a value as JavaScript's Number() would: numbers as they are,
// booleans 0/1, null 0, numeric text parsed, anything else NaN.
double jsNumber(const Json& value);
double jsNumber(const Value& value);
// Number() of a text.
double jsNumberOfText(std::string_view text);
// Field access that treats a missing key as absent (nullptr), never throwing.
const Json* field(const Json& record, std::string_view key);
const Value* field(const Value& record, std::string_view key);
// A field as a JavaScript number (absent gives NaN).
double numberField(const Json& record, std::string_view key);
double numberField(const Value& record, std::string_view key);
// A field as text: strings as they are, absent or null as "", numbers in JS form.
std::string textField(const Json& record, std::string_view key);
std::string textField(const Value& record, std::string_view key);
// JavaScript truthiness of a value (absent counts as false).
bool truthy(const Json* value);
bool truthy(const Value* value);

}  // namespace brisko
