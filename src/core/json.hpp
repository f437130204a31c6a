#pragma once
// The JSON value model of the business state.
//
// Records are JSON objects that never change once built; they are shared by
// pointer so that an unchanged record keeps its identity from one state to the
// next. A collection is an immutable vector of record pointers.
//
// All JSON text the program writes (snapshots, exports, bridge answers) comes
// from writeJson below, which prints numbers exactly as JavaScript's
// JSON.stringify does, so text compares and digests agree with the stored
// formats.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace brisko {

using Json = nlohmann::ordered_json;
using RecordPtr = std::shared_ptr<const Json>;
using Records = std::vector<RecordPtr>;
using List = std::shared_ptr<const Records>;

RecordPtr makeRecord(Json value);
List makeList(Records records);
// The shared empty list; every absent list reads as this one.
const List& emptyList();
// The shared null value.
const RecordPtr& nullRecord();

// How deep documents may nest. The reader refuses anything deeper than
// kMaxNesting. Call arguments are refused beyond kMaxCallNesting, far below
// it: a record the page sends is stored a few levels down inside the
// business's snapshot (snapshot, list, record, its own lists), and must
// still read back when the business is opened again.
inline constexpr int kMaxNesting = 1000;
inline constexpr int kMaxCallNesting = 64;
// The nesting depth of a value: 0 for a scalar, 1 for a flat list or object.
int nestingDepth(const Json& value);

// Parses JSON text. Invalid text gives an Error naming the position.
Result<Json> parseJson(std::string_view text);

// JavaScript's Number.prototype.toString for a double: shortest round-trip
// digits, "5" not "5.0", exponent forms "1e+21" and "1e-7". NaN and the
// infinities print as JSON.stringify prints them: "null".
void appendJsNumber(std::string& out, double value);
std::string jsNumberText(double value);

// Writes compact JSON (JSON.stringify(value)).
void writeJson(std::string& out, const Json& value);
// Writes the records as one compact JSON array (a missing record as null).
void writeJsonArray(std::string& out, const Records& records);
std::string toJsonText(const Json& value);
// Writes JSON indented by `indent` spaces per level (JSON.stringify(value, null, indent)).
std::string toPrettyJson(const Json& value, int indent = 2);
// Writes a JSON string literal with JSON.stringify's escapes.
void appendJsonString(std::string& out, std::string_view text);

// Reads a JSON value as JavaScript's Number() would: numbers as they are,
// booleans 0/1, null 0, numeric text parsed, anything else NaN.
double jsNumber(const Json& value);
// Field access that treats a missing key as absent (nullptr), never throwing.
const Json* field(const Json& record, std::string_view key);
// A field as a JavaScript number (absent gives NaN).
double numberField(const Json& record, std::string_view key);
// A field as text: strings as they are, absent or null as "", numbers in JS form.
std::string textField(const Json& record, std::string_view key);
// JavaScript truthiness of a JSON value (absent counts as false).
bool truthy(const Json* value);

}  // namespace brisko
