/*
 * Edits lists of records without changing them in place, and cuts, trims and URI-encodes UTF-8
 * text. An edit builds a new list that shares the untouched records with the old one, so whoever
 * holds the old list still sees it as it was. Replacing and removing give nullopt when nothing
 * matched, which lets a caller tell an unknown id from a change. The searches dereference the list
 * and its entries, so neither may be null.
 */
#include "core/records.hpp"

namespace brisko {

// The merge is shallow: patching {a: 1, b: {c: 2}} with {b: {d: 3}} leaves b as {d: 3}. A null in
// the patch is stored, not taken as a removal.
Json mergePatch(const Json& base, const Json& patch) {
  Json out = base.is_object() ? base : Json::object();
  if (patch.is_object())
    for (const auto& [key, value] : patch.items()) out[key] = value;
  return out;
}

// An id inside fields is skipped, so the one given as an argument stands.
Json withNewId(const std::string& id, const Json& fields) {
  Json out = Json::object();
  out["id"] = id;
  if (fields.is_object())
    for (const auto& [key, value] : fields.items())
      if (key != "id") out[key] = value;
  return out;
}

List prepend(const List& list, RecordPtr record) {
  Records out;
  out.reserve(list->size() + 1);
  out.push_back(std::move(record));
  out.insert(out.end(), list->begin(), list->end());
  return makeList(std::move(out));
}

List append(const List& list, RecordPtr record) {
  Records out;
  out.reserve(list->size() + 1);
  out.insert(out.end(), list->begin(), list->end());
  out.push_back(std::move(record));
  return makeList(std::move(out));
}

namespace {
// A numeric id is compared by its JavaScript text, so a stored 12 matches "12"; a missing id or
// one of another type matches nothing.
bool hasId(const Value& record, std::string_view id) {
  const Value* v = field(record, "id");
  if (!v) return false;
  if (v->is_string()) return v->string() == id;
  return v->is_number() && jsNumberText(v->number()) == id;
}
}  // namespace

RecordPtr findById(const List& list, std::string_view id) {
  for (const auto& r : *list)
    if (hasId(*r, id)) return r;
  return nullptr;
}

std::optional<List> replaceById(const List& list, std::string_view id,
                                const std::function<Json(const Value&)>& edit) {
  for (size_t i = 0; i < list->size(); ++i) {
    if (!hasId(*(*list)[i], id)) continue;
    // The list is copied only after a match, and later records with the same id stay as they are.
    Records out = *list;
    out[i] = makeRecord(edit(*out[i]));
    return makeList(std::move(out));
  }
  return std::nullopt;
}

std::optional<List> removeById(const List& list, std::string_view id) {
  return removeWhere(list, [id](const Value& r) { return hasId(r, id); });
}

std::optional<List> removeWhere(const List& list, const std::function<bool(const Value&)>& drop) {
  Records out;
  out.reserve(list->size());
  for (const auto& r : *list)
    if (!drop(*r)) out.push_back(r);
  // Entries are only ever left out, so an equal size means that nothing was dropped.
  if (out.size() == list->size()) return std::nullopt;
  return makeList(std::move(out));
}

std::string sliceUtf16(std::string_view text, size_t units) {
  size_t used = 0;
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A character of four UTF-8 bytes takes two UTF-16 units and is not split: a letter followed
    // by an emoji, cut to 2 units, keeps just the letter.
    const size_t cost = len == 4 ? 2 : 1;
    if (used + cost > units) break;
    used += cost;
    i += len;
  }
  // A sequence cut short at the end of the text can carry i past it.
  return std::string(text.substr(0, std::min(i, text.size())));
}

std::string trimText(std::string_view text) {
  // ASCII white space plus the no-break space and the Unicode spaces a phone keyboard may type.
  auto isSpaceAt = [&](size_t i, size_t& len) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return len = 1, true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) return len = 2, true;
    if (c == 0xE2 && i + 2 < text.size()) {
      const auto c1 = static_cast<unsigned char>(text[i + 1]), c2 = static_cast<unsigned char>(text[i + 2]);
      // These are U+2000 to U+200A, U+2028, U+2029 and U+202F.
      if (c1 == 0x80 && ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) return len = 3, true;
      if (c1 == 0x81 && c2 == 0x9F) return len = 3, true;
    }
    if (c == 0xE3 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        static_cast<unsigned char>(text[i + 2]) == 0x80)
      return len = 3, true;
    if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBB &&
        static_cast<unsigned char>(text[i + 2]) == 0xBF)
      return len = 3, true;
    return false;
  };
  size_t begin = 0, len = 0;
  while (begin < text.size() && isSpaceAt(begin, len)) begin += len;
  size_t end = text.size();
  // Walk back over trailing spaces by re-scanning from the start of each candidate.
  for (;;) {
    bool trimmed = false;
    for (size_t back = 1; back <= 3 && back <= end - begin; ++back) {
      // A space counts only if it stops exactly at end; the longest ones take three bytes, hence
      // the three tries.
      if (isSpaceAt(end - back, len) && len == back) {
        end -= back;
        trimmed = true;
        break;
      }
    }
    if (!trimmed) break;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string encodeURIComponent(std::string_view text) {
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  static constexpr std::string_view kMarks = "-_.!~*'()";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      kMarks.find(ch) != std::string_view::npos;
    if (keep) {
      out.push_back(ch);
    } else {
      // Each byte is escaped by itself, high half first: a space gives %20 and ₹ gives %E2%82%B9.
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace brisko
