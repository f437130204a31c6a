// A strict JSON reader that builds the value model directly. The library's
// own parser reads a multi-megabyte business snapshot an order of magnitude
// too slowly for unlocking and switching businesses.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/json.hpp"

namespace brisko {

namespace {


// Thrown by Reader::fail and caught in parseJson. `at` is a byte offset into the text. `what` is
// not owned; every fail call passes a string literal.
struct ParseFailure {
  size_t at;
  const char* what;
};

// Recursive-descent reader for one document. Each method that reads a value starts with p_ on its
// first character and leaves p_ just past its end, so callers can look at *p_ for the next
// separator. The text is not copied and must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view text) : p_(text.data()), begin_(text.data()), end_(text.data() + text.size()) {}

  Json document() {
    skipSpace();
    Json v = value(0);
    skipSpace();
    // Without this check `{} x` would be accepted; it fails at offset 3, on the x.
    if (p_ != end_) fail("unexpected text after the value");
    return v;
  }

  size_t offset() const { return static_cast<size_t>(p_ - begin_); }

 private:
  [[noreturn]] void fail(const char* what) { throw ParseFailure{offset(), what}; }

  void skipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // A mismatch leaves p_ alone, so the error points at the start of the word. What follows is not
  // checked here: in `truex` the caller meets the x and refuses it.
  bool literal(const char* word, size_t len) {
    if (static_cast<size_t>(end_ - p_) < len || std::memcmp(p_, word, len) != 0) return false;
    p_ += len;
    return true;
  }

  // `depth` counts the containers already around this value, so the outermost object or list is
  // read at depth 1. A misspelt word breaks out of the switch to the final fail.
  Json value(int depth) {
    if (p_ == end_) fail("the text ends where a value should start");
    switch (*p_) {
      case '{': return object(depth + 1);
      case '[': return array(depth + 1);
      case '"': return Json(string());
      case 't': if (literal("true", 4)) return Json(true); break;
      case 'f': if (literal("false", 5)) return Json(false); break;
      case 'n': if (literal("null", 4)) return Json(nullptr); break;
      default:
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return number();
    }
    fail("invalid literal");
  }

  Json object(int depth) {
    // Checked before any member is read, which also bounds the recursion: level 1000 is read,
    // level 1001 is refused.
    if (depth > kMaxNesting) fail("nesting is too deep");
    ++p_;  // {
    // Members gather on a shared stack and move into the object in one
    // allocation: growing the object member by member would copy every
    // (const) key on each reallocation.
    const size_t first = members_.size();
    skipSpace();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return Json::object();
    }
    for (;;) {
      skipSpace();
      if (p_ == end_ || *p_ != '"') fail("expected a quoted member name");
      std::string key = string();
      skipSpace();
      if (p_ == end_ || *p_ != ':') fail("expected ':' after a member name");
      ++p_;
      skipSpace();
      // A nested object pushes its own members above ours on members_ and cuts them off before it
      // returns. The vector may reallocate meanwhile, so hold no reference into it across this
      // call; the index `first` stays valid.
      Json v = value(depth);
      // A repeated name keeps its first place and takes the last value, as JSON.parse does.
      bool replaced = false;
      // The search starts at `first` so that an enclosing object's member of the same name is not
      // touched. `{"a":1,"b":2,"a":3}` gives a 3, then b 2. The cost grows with the square of the
      // member count of one object.
      for (size_t i = first; i < members_.size(); ++i)
        if (members_[i].first == key) {
          members_[i].second = std::move(v);
          replaced = true;
          break;
        }
      if (!replaced) members_.emplace_back(std::move(key), std::move(v));
      skipSpace();
      if (p_ == end_) fail("the text ends inside an object");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        break;
      }
      fail("expected ',' or '}' in an object");
    }
    Json out = Json::object();
    // Appending straight to the underlying vector skips the library's search for an equal key.
    // That is valid because repeated names were already merged above.
    auto& object = *out.get_ptr<Json::object_t*>();
    object.reserve(members_.size() - first);
    for (size_t i = first; i < members_.size(); ++i)
      object.emplace_back(std::move(members_[i].first), std::move(members_[i].second));
    // Drops the moved-from entries of this object; members of enclosing objects lie below `first`
    // and stay.
    members_.resize(first);
    return out;
  }

  Json array(int depth) {
    if (depth > kMaxNesting) fail("nesting is too deep");
    ++p_;  // [
    Json out = Json::array();
    auto& items = *out.get_ptr<Json::array_t*>();
    skipSpace();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return out;
    }
    for (;;) {
      skipSpace();
      // After a comma a value must follow, so `[1,]` fails here on the closing bracket.
      items.push_back(value(depth));
      skipSpace();
      if (p_ == end_) fail("the text ends inside a list");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        return out;
      }
      fail("expected ',' or ']' in a list");
    }
  }

  static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads four hex digits in either case, `20AC` giving 0x20AC. p_ moves only once all four are
  // valid.
  uint32_t hex4() {
    if (end_ - p_ < 4) fail("incomplete \\u escape");
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hexValue(p_[i]);
      if (h < 0) fail("invalid \\u escape");
      v = (v << 4) | static_cast<uint32_t>(h);
    }
    p_ += 4;
    return v;
  }

  static void putUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  // Checks one multi-byte UTF-8 sequence at p_ and steps over it.
  void utf8Sequence() {
    const auto c = static_cast<unsigned char>(*p_);
    size_t len;
    uint32_t cp;
    // The lead byte gives the length and the first bits. A stray continuation byte (0x80 to 0xBF)
    // matches no pattern and is refused.
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
    else fail("the text is not UTF-8");
    if (static_cast<size_t>(end_ - p_) < len) fail("the text is not UTF-8");
    for (size_t i = 1; i < len; ++i) {
      const auto cc = static_cast<unsigned char>(p_[i]);
      if ((cc & 0xC0) != 0x80) fail("the text is not UTF-8");
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Refuses overlong forms (C0 80 decodes to 0), values past the Unicode limit (F4 90 80 80
    // gives 0x110000) and encoded surrogates (ED A0 80 gives 0xD800).
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      fail("the text is not UTF-8");
    p_ += len;
  }

  // Reads a member name or a string value. `run` marks the first byte not yet copied to `out`; it
  // is flushed at the closing quote or a backslash and restarted after the escape.
  std::string string() {
    ++p_;  // opening quote
    std::string out;
    const char* run = p_;
    for (;;) {
      // Plain ASCII runs are copied in one go.
      while (p_ != end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      if (p_ == end_) fail("the text ends inside a string");
      const auto c = static_cast<unsigned char>(*p_);
      if (c >= 0x80) {
        // `run` is not moved, so the checked bytes are copied together with the plain text around
        // them.
        utf8Sequence();
        continue;
      }
      out.append(run, p_);
      if (c == '"') {
        ++p_;
        return out;
      }
      if (c < 0x20) fail("control character in a string");
      ++p_;  // backslash
      if (p_ == end_) fail("the text ends inside a string");
      // This steps past the escape letter; the default case steps back so that the error points at
      // it.
      switch (*p_++) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          uint32_t cp = hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate needs a low one right behind it, since a lone surrogate has no
            // UTF-8 form. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') fail("unpaired surrogate in a \\u escape");
            p_ += 2;
            const uint32_t low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("unpaired surrogate in a \\u escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            fail("unpaired surrogate in a \\u escape");
          }
          putUtf8(out, cp);
          break;
        }
        default: --p_; fail("invalid escape in a string");
      }
      run = p_;
    }
  }

  Json number() {
    const char* start = p_;
    if (*p_ == '-') ++p_;
    if (p_ == end_) fail("invalid number");
    // A leading zero ends the integer part, so in `01` the caller finds the 1 and refuses it.
    if (*p_ == '0') {
      ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    } else {
      fail("invalid number");
    }
    bool integral = true;
    if (p_ != end_ && *p_ == '.') {
      integral = false;
      ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') fail("invalid number");
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integral = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') fail("invalid number");
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    // Numbers without a fraction or exponent become int64, while `1.0` and `1e3` stay doubles. An
    // integer too large for int64, such as 9223372036854775808, falls through and is read as a
    // double.
    if (integral) {
      int64_t i = 0;
      auto r = std::from_chars(start, p_, i);
      if (r.ec == std::errc() && r.ptr == p_) return Json(i);
    }
    double d = 0;
    auto r = std::from_chars(start, p_, d);
    // from_chars leaves `d` unchanged when out of range, so strtod supplies the limit value: 1e400
    // gives infinity, 1e-400 gives 0. It needs terminated text, hence the copy.
    if (r.ec == std::errc::result_out_of_range) {
      // Beyond the range of a double: JSON.parse gives ±Infinity or ±0.
      d = std::strtod(std::string(start, p_).c_str(), nullptr);
    } else if (r.ec != std::errc() || r.ptr != p_) {
      fail("invalid number");
    }
    return Json(d);
  }

  // Stack of the finished members of the objects still being read, outermost first. Each object
  // owns the part from its own `first` upwards.
  std::vector<std::pair<std::string, Json>> members_;
  const char* p_;
  const char* begin_;
  const char* end_;
};

}  // namespace

Result<Json> parseJson(std::string_view text) {
  Reader reader(text);
  try {
    return reader.document();
  } catch (const ParseFailure& f) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < f.at && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return Error{"The text is not valid JSON (line " + std::to_string(line) + ", column " + std::to_string(column) +
                 ": " + f.what + ")."};
  }
}

}  // namespace brisko
