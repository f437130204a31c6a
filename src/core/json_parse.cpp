// The strict JSON reader. One grammar, two kinds of output: records
// (core/value.hpp) built straight from the text, and the general library's
// values for the small documents at the edges.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/json.hpp"
#include "core/record_builder.hpp"

namespace brisko {

namespace {

// Thrown by Reader::fail and caught in parseJson. `at` is a byte offset into the text. `what` is
// not owned; every fail call passes a string literal.
struct ParseFailure {
  size_t at;
  const char* what;
};

// Builds the general library's values from the reader's events.
class JsonBuilder {
 public:
  void null() { put(Json(nullptr)); }
  void boolean(bool b) { put(Json(b)); }
  void number(double d) {
    // Whole numbers that fit are kept as integers, as the library itself reads them.
    if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0) put(Json(static_cast<int64_t>(d)));
    else put(Json(d));
  }
  void string(std::string_view s, bool) { put(Json(std::string(s))); }
  bool key(std::string_view name) {
    keys_.emplace_back(name);
    return true;
  }
  void beginObject() { open_.push_back({true, values_.size(), keys_.size()}); }
  void beginArray() { open_.push_back({false, values_.size(), keys_.size()}); }
  void endObject() {
    const Open o = open_.back();
    open_.pop_back();
    Json out = Json::object();
    auto& members = *out.get_ptr<Json::object_t*>();
    const size_t n = values_.size() - o.firstValue;
    members.reserve(n);
    // A repeated name keeps its first place and takes the last value.
    std::unordered_map<std::string_view, size_t> at;  // used only for objects with many members
    for (size_t i = 0; i < n; ++i) {
      const std::string& name = keys_[o.firstKey + i];
      Json& v = values_[o.firstValue + i];
      size_t earlier = members.size();
      if (n <= 16) {
        for (size_t j = 0; j < members.size(); ++j)
          if ((members.begin() + static_cast<ptrdiff_t>(j))->first == name) earlier = j;
      } else if (auto [it, added] = at.emplace(name, members.size()); !added) {
        earlier = it->second;
      }
      if (earlier < members.size()) (members.begin() + static_cast<ptrdiff_t>(earlier))->second = std::move(v);
      else members.emplace_back(name, std::move(v));
    }
    values_.resize(o.firstValue);
    keys_.resize(o.firstKey);
    put(std::move(out));
  }
  void endArray() {
    const Open o = open_.back();
    open_.pop_back();
    Json out = Json::array();
    auto& items = *out.get_ptr<Json::array_t*>();
    items.reserve(values_.size() - o.firstValue);
    for (size_t i = o.firstValue; i < values_.size(); ++i) items.push_back(std::move(values_[i]));
    values_.resize(o.firstValue);
    put(std::move(out));
  }
  Json finish() { return values_.empty() ? Json(nullptr) : std::move(values_.back()); }

 private:
  struct Open {
    bool object;
    size_t firstValue, firstKey;
  };
  void put(Json v) { values_.push_back(std::move(v)); }

  std::vector<Open> open_;
  std::vector<Json> values_;
  std::vector<std::string> keys_;
};

// Reads JSON text and hands each piece to a builder. Texts without escapes
// are handed over as views into the text (`lasting`), which lives until the
// builder is done; texts with escapes are decoded into a scratch buffer.
template <class Builder>
class Reader {
 public:
  Reader(std::string_view text, Builder& out)
      : out_(out), p_(text.data()), begin_(text.data()), end_(text.data() + text.size()) {}

  void document() {
    skipSpace();
    value(0);
    skipSpace();
    if (p_ != end_) fail("unexpected text after the value");
  }

  // The snapshot form: an object whose list members give a record per
  // element. `sink` hears single(name) after a member's value was given to
  // the builder, and listStart(name), element() after each element's value,
  // listEnd() for the members read as lists.
  template <class Sink>
  void members(const std::function<bool(std::string_view)>& isList, Sink& sink) {
    skipSpace();
    if (p_ == end_ || *p_ != '{') fail("expected an object");
    items('}', "the text ends inside an object", "expected ',' or '}' in an object", [&] {
      const std::string name(memberName());
      if (isList(name) && p_ != end_ && *p_ == '[') {
        sink.listStart(name);
        elements(sink);
        sink.listEnd();
      } else {
        value(1);
        sink.single(name);
      }
    });
    skipSpace();
    if (p_ != end_) fail("unexpected text after the value");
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

  void value(int depth) {
    if (p_ == end_) fail("the text ends where a value should start");
    switch (*p_) {
      case '{': object(depth + 1); return;
      case '[': array(depth + 1); return;
      case '"': {
        const std::string_view s = text();
        out_.string(s, s.data() != scratch_.data());
        return;
      }
      case 't':
        if (literal("true", 4)) return out_.boolean(true);
        break;
      case 'f':
        if (literal("false", 5)) return out_.boolean(false);
        break;
      case 'n':
        if (literal("null", 4)) return out_.null();
        break;
      default:
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return out_.number(number());
    }
    fail("invalid literal");
  }

  // The elements of a list at the top of a snapshot member, each its own record.
  template <class Sink>
  void elements(Sink& sink) {
    items(']', "the text ends inside a list", "expected ',' or ']' in a list", [&] {
      value(2);
      sink.element();
    });
  }

  void object(int depth) {
    if (depth > kMaxNesting) fail("nesting is too deep");
    out_.beginObject();
    items('}', "the text ends inside an object", "expected ',' or '}' in an object", [&] {
      if (!out_.key(memberName())) fail("there are too many different member names");
      value(depth);
    });
    out_.endObject();
  }

  void array(int depth) {
    if (depth > kMaxNesting) fail("nesting is too deep");
    out_.beginArray();
    items(']', "the text ends inside a list", "expected ',' or ']' in a list", [&] { value(depth); });
    out_.endArray();
  }

  // The items of an object or a list, from its opening bracket to `close`;
  // `each` reads one item.
  template <class Each>
  void items(char close, const char* endsInside, const char* expected, Each&& each) {
    ++p_;  // the opening bracket
    skipSpace();
    if (p_ != end_ && *p_ == close) {
      ++p_;
      return;
    }
    for (;;) {
      skipSpace();
      each();
      skipSpace();
      if (p_ == end_) fail(endsInside);
      if (*p_ == ',') {
        ++p_;
      } else if (*p_ == close) {
        ++p_;
        return;
      } else {
        fail(expected);
      }
    }
  }

  // A member's quoted name and its ':'. The view lasts until the next text is read.
  std::string_view memberName() {
    if (p_ == end_ || *p_ != '"') fail("expected a quoted member name");
    const std::string_view name = text();
    skipSpace();
    if (p_ == end_ || *p_ != ':') fail("expected ':' after a member name");
    ++p_;
    skipSpace();
    return name;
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

  // A quoted text at p_: a view into the document when it has no escapes,
  // else the decoded text in scratch_ (valid until the next text).
  std::string_view text() {
    ++p_;  // opening quote
    const char* const start = p_;
    for (;;) {
      // Plain ASCII runs are stepped over eight bytes at a time.
      while (end_ - p_ >= 8) {
        uint64_t x;
        std::memcpy(&x, p_, 8);
        constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
        auto hasZero = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
        const uint64_t special =
            (x & kHighs) | ((x - 0x20 * kOnes) & ~x & kHighs) | hasZero(x ^ (0x22 * kOnes)) | hasZero(x ^ (0x5C * kOnes));
        if (special) {
          // The lowest flagged byte is the first one to look at (the
          // borrows of the tests above only ever flag bytes after it).
          p_ += __builtin_ctzll(special) >> 3;
          break;
        }
        p_ += 8;
      }
      if (p_ == end_) fail("the text ends inside a string");
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        const std::string_view out(start, static_cast<size_t>(p_ - start));
        ++p_;
        return out;
      }
      if (c == '\\') return escapedText(start);
      if (c < 0x20) fail("control character in a string");
      if (c >= 0x80) utf8Sequence();
      else ++p_;
    }
  }

  std::string_view escapedText(const char* start) {
    scratch_.assign(start, p_);
    const char* run = p_;
    for (;;) {
      while (p_ != end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20) break;
        if (c >= 0x80) utf8Sequence();
        else ++p_;
      }
      if (p_ == end_) fail("the text ends inside a string");
      const auto c = static_cast<unsigned char>(*p_);
      scratch_.append(run, p_);
      if (c == '"') {
        ++p_;
        return scratch_;
      }
      if (c < 0x20) fail("control character in a string");
      ++p_;  // backslash
      if (p_ == end_) fail("the text ends inside a string");
      switch (*p_++) {
        case '"': scratch_.push_back('"'); break;
        case '\\': scratch_.push_back('\\'); break;
        case '/': scratch_.push_back('/'); break;
        case 'b': scratch_.push_back('\b'); break;
        case 'f': scratch_.push_back('\f'); break;
        case 'n': scratch_.push_back('\n'); break;
        case 'r': scratch_.push_back('\r'); break;
        case 't': scratch_.push_back('\t'); break;
        case 'u': {
          uint32_t cp = hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') fail("unpaired surrogate in a \\u escape");
            p_ += 2;
            const uint32_t low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("unpaired surrogate in a \\u escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            fail("unpaired surrogate in a \\u escape");
          }
          putUtf8(scratch_, cp);
          break;
        }
        default: --p_; fail("invalid escape in a string");
      }
      run = p_;
    }
  }

  double number() {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) fail("invalid number");
    uint64_t digits = 0;
    int count = 0, fraction = 0;
    if (*p_ == '0') {
      ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') {
        if (count < 19) digits = digits * 10 + static_cast<uint64_t>(*p_ - '0');
        ++count;
        ++p_;
      }
    } else {
      fail("invalid number");
    }
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') fail("invalid number");
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') {
        if (count < 19) digits = digits * 10 + static_cast<uint64_t>(*p_ - '0');
        ++count;
        ++fraction;
        ++p_;
      }
    }
    bool exponent = false;
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      exponent = true;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') fail("invalid number");
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    // At most 15 significant digits and no exponent: the digits are exact
    // as a double and so is the power of ten, so one division gives the
    // correctly rounded value, the same as the general conversion below.
    if (!exponent && count <= 15 && fraction <= 22) {
      const double d = fraction ? static_cast<double>(digits) / kPow10[fraction] : static_cast<double>(digits);
      return negative ? -d : d;
    }
    double d = 0;
    auto r = std::from_chars(start, p_, d);
    if (r.ec == std::errc::result_out_of_range) {
      // Beyond the range of a double: JSON.parse gives ±Infinity or ±0.
      d = std::strtod(std::string(start, p_).c_str(), nullptr);
    } else if (r.ec != std::errc() || r.ptr != p_) {
      fail("invalid number");
    }
    return d;
  }

  Builder& out_;
  std::string scratch_;
  const char* p_;
  const char* begin_;
  const char* end_;
};

Error parseError(std::string_view text, const ParseFailure& f) {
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

}  // namespace

Result<Json> parseJson(std::string_view text) {
  JsonBuilder out;
  Reader<JsonBuilder> reader(text, out);
  try {
    reader.document();
    return out.finish();
  } catch (const ParseFailure& f) {
    return parseError(text, f);
  }
}

Result<RecordPtr> parseRecord(std::string_view text) {
  ScratchBuilder out;
  Reader<RecordBuilder> reader(text, *out);
  try {
    reader.document();
    return out->finish();
  } catch (const ParseFailure& f) {
    out->reset();
    return parseError(text, f);
  }
}

namespace {

// Gathers the members of a snapshot as parseMembers gives them.
class MemberList {
 public:
  explicit MemberList(RecordBuilder& builder) : builder_(builder) {}
  void single(const std::string& name) { keep(ParsedMember{name, builder_.finish(), nullptr}); }
  void listStart(const std::string& name) {
    listName_ = name;
    elements_.clear();
  }
  void element() { elements_.push_back(builder_.finish()); }
  void listEnd() { keep(ParsedMember{std::move(listName_), nullptr, makeList(std::move(elements_))}); }
  std::vector<ParsedMember> take() { return std::move(members_); }

 private:
  // A repeated name keeps its first place and takes the last value.
  void keep(ParsedMember m) {
    for (auto& earlier : members_)
      if (earlier.name == m.name) {
        earlier = std::move(m);
        return;
      }
    members_.push_back(std::move(m));
  }

  RecordBuilder& builder_;
  std::vector<ParsedMember> members_;
  std::string listName_;
  Records elements_;
};

}  // namespace

Result<std::vector<ParsedMember>> parseMembers(std::string_view text,
                                               const std::function<bool(std::string_view)>& isList) {
  ScratchBuilder out;
  Reader<RecordBuilder> reader(text, *out);
  MemberList members(*out);
  try {
    reader.members(isList, members);
  } catch (const ParseFailure& f) {
    out->reset();
    return parseError(text, f);
  }
  return members.take();
}

}  // namespace brisko
