// The JSON writer writes through a raw pointer into the string and copies
// plain text eight bytes at a time. These tests hold it to a plain
// character-by-character writer on generated text and values, including
// text long enough to be written in several pieces with multi-byte
// characters across the joins.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/json.hpp"

namespace brisko {
namespace {

// ---- The plain writer ------------------------------------------------------

size_t plainUtf8Length(const std::string& s, size_t i) {
  // The result is the byte length of the character starting at i, or 0 when the bytes there are
  // not well-formed UTF-8. The caller must pass an i inside the string.
  const auto c = static_cast<unsigned char>(s[i]);
  size_t len;
  uint32_t cp;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
  else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
  else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
  else return 0;
  // A character cut off by the end of the text is refused here, before the loop reads the bytes
  // that would follow.
  if (i + len > s.size()) return 0;
  for (size_t j = 1; j < len; ++j) {
    const auto cc = static_cast<unsigned char>(s[i + j]);
    if ((cc & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits. For ₹, bytes E2 82 B9, cp goes 0x2, 0x82, 0x20B9.
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms are refused: C0 AF decodes to 0x2F, which fits in one byte and so may not take
  // two.
  if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return 0;
  // ED A0 80 decodes to the surrogate 0xD800, and F4 90 80 80 to 0x110000, one past the last code
  // point. Both count as malformed.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

std::string plainString(const std::string& s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const size_t len = plainUtf8Length(s, i);
      // A bad byte gives one U+FFFD and the scan moves on by a single byte, so a lone E2 82 gives
      // two replacement characters, not one.
      out += len ? s.substr(i, len) : "\xEF\xBF\xBD";
      i += len ? len : 1;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out + "\"";
}

std::string plainValue(const Json& v, int indent, int depth) {
  // With an indent of 0 every line break is the empty string, so one function gives both the
  // compact and the indented form. Items sit at depth + 1 and the closing bracket returns to
  // depth.
  auto nl = [&](int level) { return indent ? "\n" + std::string(static_cast<size_t>(indent * level), ' ') : ""; };
  switch (v.type()) {
    case Json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer: {
      const int64_t i = v.get<int64_t>();
      // JavaScript holds every number as a double, so integers past 2^53 in either direction are
      // printed as their nearest double. The limit itself is exact and is printed as an integer.
      return i > (int64_t{1} << 53) || i < -(int64_t{1} << 53) ? jsNumberText(static_cast<double>(i)) : std::to_string(i);
    }
    case Json::value_t::number_unsigned: {
      const uint64_t u = v.get<uint64_t>();
      return u > (uint64_t{1} << 53) ? jsNumberText(static_cast<double>(u)) : std::to_string(u);
    }
    case Json::value_t::number_float: return jsNumberText(v.get<double>());
    case Json::value_t::string: return plainString(v.get<std::string>());
    case Json::value_t::array: {
      // An empty array or object stays as two characters even when indenting, with no line break
      // inside.
      if (v.empty()) return "[]";
      std::string out = "[";
      for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + nl(depth + 1) + plainValue(v[i], indent, depth + 1);
      return out + nl(depth) + "]";
    }
    case Json::value_t::object: {
      if (v.empty()) return "{}";
      std::string out = "{";
      bool first = true;
      for (const auto& [key, item] : v.items()) {
        out += (first ? "" : ",") + nl(depth + 1) + plainString(key) + (indent ? ": " : ":") + plainValue(item, indent, depth + 1);
        first = false;
      }
      return out + nl(depth) + "}";
    }
    default: return "null";
  }
}

// ---- Generated text and values ------------------------------------------------

class Texts {
 public:
  explicit Texts(uint64_t seed) : rng_(seed) {}

  // Mostly plain text with, now and then, every kind of byte the writer
  // treats differently.
  std::string text(size_t length) {
    // The malformed pieces are a stray FF, two cut-off characters, a surrogate, an overlong slash
    // and a value past the last code point. No piece begins with a continuation byte, so whatever
    // comes next cannot complete a cut-off one by chance.
    static const char* const kPieces[] = {"\"", "\\", "\n", "\t", "\x01", "\x1f", "\x7f", "/", "₹", "हिन्दी", "😀",
                                          "\xff", "\xc3", "\xe2\x82", "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80"};
    std::string s;
    // Pieces are added whole, so the text may run past the length asked for by some bytes. A
    // length of 0 gives empty text.
    while (s.size() < length) {
      if (rng_() % 6 == 0) s += kPieces[rng_() % std::size(kPieces)];
      else s += static_cast<char>(' ' + rng_() % 95);
    }
    return s;
  }

  Json value(int depth) {
    // From depth 4 on only cases 0 to 6 can come up, which are plain values, so the recursion
    // always ends.
    switch (rng_() % (depth < 4 ? 10 : 7)) {
      case 0: return nullptr;
      case 1: return rng_() % 2 == 0;
      // Shifting by 0 to 63 bits spreads the sizes evenly, so integers fall on both sides of the
      // 2^53 limit instead of being nearly all huge.
      case 2: return static_cast<int64_t>(rng_()) >> (rng_() % 64);
      case 3: return static_cast<uint64_t>(rng_()) >> (rng_() % 64);
      case 4: return std::round(std::uniform_real_distribution<double>(-1e7, 1e7)(rng_) * 100) / 100;
      case 5:
      case 6: return text(rng_() % 30);
      case 7:
      case 8: {
        Json o = Json::object();
        // Keys are generated like any other text, so they need escaping too. A repeated key
        // overwrites the earlier value, which may leave fewer members than rounds.
        for (size_t i = rng_() % 6; i > 0; --i) o[text(1 + rng_() % 10)] = value(depth + 1);
        return o;
      }
      default: {
        Json a = Json::array();
        for (size_t i = rng_() % 6; i > 0; --i) a.push_back(value(depth + 1));
        return a;
      }
    }
  }

 private:
  std::mt19937_64 rng_;
};

TEST(JsonWriterEquivalence, TextIsEscapedAsByThePlainWriter) {
  Texts texts(3);
  for (int i = 0; i < 20000; ++i) {
    // Lengths around the eight-byte steps, and long texts written in pieces.
    const size_t length = i % 100 == 0 ? 4000 + static_cast<size_t>(i % 9000) : static_cast<size_t>(i % 41);
    const std::string s = texts.text(length);
    // Starting from a filled string shows that the writer appends and leaves the earlier text
    // alone.
    std::string out = "prefix";
    appendJsonString(out, s);
    ASSERT_EQ(out, "prefix" + plainString(s)) << "text of " << s.size() << " bytes";
  }
}

TEST(JsonWriterEquivalence, ValuesCompactAndIndentedAreWrittenAsByThePlainWriter) {
  Texts texts(4);
  for (int i = 0; i < 3000; ++i) {
    const Json v = texts.value(0);
    ASSERT_EQ(toJsonText(v), plainValue(v, 0, 0));
    ASSERT_EQ(toPrettyJson(v, 2), plainValue(v, 2, 0));
  }
}

TEST(JsonWriterEquivalence, AListIsWrittenAsAnArrayOfItsRecords) {
  Texts texts(5);
  Records records;
  std::string want = "[";
  for (int i = 0; i < 500; ++i) {
    // Positions 5, 102, 199, 296, 393 and 490 hold null records, which must be written as null in
    // their place rather than skipped.
    if (i % 97 == 5) {
      records.push_back(nullptr);
      want += (i ? "," : "") + std::string("null");
      continue;
    }
    Json r = texts.value(1);
    // The expected text is built first because the next line moves the value out of r.
    want += (i ? "," : "") + plainValue(r, 0, 0);
    records.push_back(makeRecord(std::move(r)));
  }
  want += "]";
  std::string out;
  writeJsonArray(out, records);
  EXPECT_EQ(out, want);
  std::string empty;
  writeJsonArray(empty, {});
  EXPECT_EQ(empty, "[]");
}

// The writer grows the string ahead of itself; what it leaves must be the
// old text plus the new, with nothing after, whether the string had room to
// spare (a reused buffer) or none.
TEST(JsonWriterEquivalence, AppendingKeepsWhatWasThereAndLeavesNothingExtra) {
  Texts texts(6);
  const Json v = texts.value(0);
  const std::string text = plainValue(v, 0, 0);
  // The sizes run from no spare room, through about what the text itself needs, to a megabyte.
  for (size_t spare : {size_t{0}, size_t{1}, size_t{10}, text.size(), size_t{1} << 20}) {
    std::string out = "head,";
    out.reserve(out.size() + spare);
    const char* before = out.data();
    writeJson(out, v);
    EXPECT_EQ(out, "head," + text) << spare;
    // Only the largest buffer is held to staying in place. The writer grows the string ahead of
    // itself, so smaller ones may be moved even when the final text would fit.
    if (spare >= (size_t{1} << 20)) {
      EXPECT_EQ(out.data(), before) << "a buffer with room to spare is not moved";
    }
  }
}

}  // namespace
}  // namespace brisko
