#pragma once
// Building blocks for operations that replace records in lists. Records are
// never changed in place: each helper returns a new list that shares every
// untouched record with the old one.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace brisko {

// `base` with every field of `patch` laid over it (a shallow merge).
Json mergePatch(const Json& base, const Json& patch);
// A new record: {"id": id} followed by the fields of `fields` other than id.
Json withNewId(const std::string& id, const Json& fields);

List prepend(const List& list, RecordPtr record);
List append(const List& list, RecordPtr record);

// The record whose `id` equals `id`, or nullptr.
RecordPtr findById(const List& list, std::string_view id);
// The list with the record `id` replaced by edit(record); nullopt when no record has that id.
std::optional<List> replaceById(const List& list, std::string_view id,
                                const std::function<Json(const Value&)>& edit);
// The list without the record `id`; nullopt when no record has that id.
std::optional<List> removeById(const List& list, std::string_view id);
// The list without the records for which `drop` is true; nullopt when none was dropped.
std::optional<List> removeWhere(const List& list, const std::function<bool(const Value&)>& drop);

// The first `units` UTF-16 code units of a UTF-8 text, as String.prototype.slice
// counts them, without splitting a character.
std::string sliceUtf16(std::string_view text, size_t units);
// Text with white space removed from both ends (String.prototype.trim).
std::string trimText(std::string_view text);
// Text made safe for one part of a URL, as encodeURIComponent does it: A-Z a-z 0-9
// and - _ . ! ~ * ' ( ) stay, every other byte of the UTF-8 text becomes %XX (upper case).
std::string encodeURIComponent(std::string_view text);

}  // namespace brisko
