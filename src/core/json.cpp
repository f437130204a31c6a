#include "core/json.hpp"

#include "core/record_builder.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>

namespace brisko {

namespace {

constexpr double kMaxSafeInteger = 9007199254740992.0;  // 2^53

// The longest number text: a sign, 17 digits, "0.00000" or an exponent.
constexpr size_t kNumberRoom = 32;

char* putChars(char* p, const char* s, size_t n) {
  std::memcpy(p, s, n);
  return p + n;
}

// digits: the k significant digits; n: position of the decimal point
// (value = 0.digits × 10^n), as in ECMAScript's Number::toString.
char* putDigits(char* p, const char* digits, int k, int n) {
  if (k <= n && n <= 21) {
    p = putChars(p, digits, static_cast<size_t>(k));
    std::memset(p, '0', static_cast<size_t>(n - k));
    return p + (n - k);
  }
  if (0 < n && n <= 21) {
    p = putChars(p, digits, static_cast<size_t>(n));
    *p++ = '.';
    return putChars(p, digits + n, static_cast<size_t>(k - n));
  }
  if (-6 < n && n <= 0) {
    *p++ = '0';
    *p++ = '.';
    std::memset(p, '0', static_cast<size_t>(-n));
    return putChars(p - n, digits, static_cast<size_t>(k));
  }
  *p++ = digits[0];
  if (k > 1) {
    *p++ = '.';
    p = putChars(p, digits + 1, static_cast<size_t>(k - 1));
  }
  *p++ = 'e';
  const int e = n - 1;
  *p++ = e < 0 ? '-' : '+';
  return std::to_chars(p, p + 8, e < 0 ? -e : e).ptr;
}

// Number::toString of `value` at p (kNumberRoom bytes); returns the end.
char* putJsNumber(char* p, double value) {
  if (!std::isfinite(value)) return putChars(p, "null", 4);
  if (value == 0) {  // also negative zero
    *p = '0';
    return p + 1;
  }
  // Whole numbers of moderate size: the plain integer text is exactly what
  // JavaScript prints, and it is the common case for money and counts.
  if (value == std::trunc(value) && std::fabs(value) < 1e15)
    return std::to_chars(p, p + kNumberRoom, static_cast<int64_t>(value)).ptr;
  // From 1 to 10^15 the shortest form is always the plain one, digits and a
  // point, which is what JavaScript writes: rupees and paise take this road.
  if (std::fabs(value) >= 1 && std::fabs(value) < 1e15) return std::to_chars(p, p + kNumberRoom, value).ptr;
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
  if (sci.front() == '-') {
    *p++ = '-';
    sci.remove_prefix(1);
  }
  const size_t ePos = sci.find('e');
  char digits[24];
  int k = 0;
  for (size_t i = 0; i < ePos; ++i)
    if (sci[i] != '.') digits[k++] = sci[i];
  int exponent = 0;
  std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
  return putDigits(p, digits, k, exponent + 1);
}

// An integer as JSON.stringify writes the double it stands for.
char* putInteger(char* p, int64_t v) {
  constexpr int64_t kMaxSafe = int64_t{1} << 53;
  if (v > kMaxSafe || v < -kMaxSafe) return putJsNumber(p, static_cast<double>(v));
  return std::to_chars(p, p + kNumberRoom, v).ptr;
}

char* putUnsigned(char* p, uint64_t u) {
  if (u > static_cast<uint64_t>(kMaxSafeInteger)) return putJsNumber(p, static_cast<double>(u));
  return std::to_chars(p, p + kNumberRoom, u).ptr;
}

// Writes straight into the string's own storage through a pointer, so a
// character costs a store rather than a size check, a store and a new
// terminator. The string is grown ahead of the writing (by half of what
// this writer has written so far, but within the capacity it already has
// when that suffices, so a reused buffer is never moved) and cut back to
// what was written when the writer goes.
class Sink {
 public:
  explicit Sink(std::string& out) : out_(out), start_(out.size()) {
    p_ = out_.data() + start_;
    end_ = p_;
  }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  ~Sink() { out_.resize(static_cast<size_t>(p_ - out_.data())); }

  // Room for n bytes: write them at the pointer returned, then hand the end
  // of what was written to done().
  char* room(size_t n) {
    if (static_cast<size_t>(end_ - p_) < n) grow(n);
    return p_;
  }
  void done(char* end) { p_ = end; }

  void put(char c) {
    *room(1) = c;
    ++p_;
  }
  void write(const char* s, size_t n) { p_ = putChars(room(n), s, n); }
  void write(std::string_view s) { write(s.data(), s.size()); }

 private:
  void grow(size_t n) {
    const size_t used = static_cast<size_t>(p_ - out_.data());
    size_t want = used + std::max(n, (used - start_) / 2 + 256);
    if (want > out_.capacity() && used + n <= out_.capacity()) want = out_.capacity();
    out_.resize(want);
    p_ = out_.data() + used;
    end_ = out_.data() + out_.size();
  }

  std::string& out_;
  size_t start_;
  char* p_;
  char* end_;
};

// Length of the valid UTF-8 sequence starting at s[i], or 0 when invalid.
size_t utf8Length(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  size_t len;
  uint32_t cp;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t j = 1; j < len; ++j) {
    const auto cc = static_cast<unsigned char>(s[i + j]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// True when any of the eight bytes needs more than a copy: a control
// character, a quote, a backslash or a byte of a multi-byte character.
inline bool anySpecial(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  auto hasZero = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  const uint64_t high = x & kHighs;
  const uint64_t control = (x - 0x20 * kOnes) & ~x & kHighs;  // a byte below 0x20
  return (high | control | hasZero(x ^ (0x22 * kOnes)) | hasZero(x ^ (0x5C * kOnes))) != 0;
}

// A JSON string literal with JSON.stringify's escapes; a byte that is not
// part of valid UTF-8 becomes U+FFFD.
void putString(Sink& sink, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Every input byte gives at most six output bytes (\u00XX), so each piece
  // of input is given room for that much; a multi-byte character may run up
  // to three bytes past the end of its piece, hence the few spare bytes.
  constexpr size_t kPiece = 4096;
  sink.put('"');
  const char* in = text.data();
  const char* const end = in + text.size();
  while (in < end) {
    const char* const pieceEnd = in + std::min<size_t>(kPiece, static_cast<size_t>(end - in));
    char* p = sink.room(static_cast<size_t>(pieceEnd - in) * 6 + 8);
    while (in < pieceEnd) {
      // Most text is plain: copy it eight bytes at a time.
      while (pieceEnd - in >= 8) {
        uint64_t x;
        std::memcpy(&x, in, 8);
        if (anySpecial(x)) break;
        std::memcpy(p, in, 8);
        p += 8;
        in += 8;
      }
      if (in == pieceEnd) break;
      const auto c = static_cast<unsigned char>(*in);
      if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
        *p++ = *in++;
        continue;
      }
      if (c >= 0x80) {
        const size_t len = utf8Length(text, static_cast<size_t>(in - text.data()));
        if (len) {
          p = putChars(p, in, len);
          in += len;
        } else {
          p = putChars(p, "\xEF\xBF\xBD", 3);
          ++in;
        }
        continue;
      }
      *p++ = '\\';
      switch (c) {
        case '"': *p++ = '"'; break;
        case '\\': *p++ = '\\'; break;
        case '\b': *p++ = 'b'; break;
        case '\f': *p++ = 'f'; break;
        case '\n': *p++ = 'n'; break;
        case '\r': *p++ = 'r'; break;
        case '\t': *p++ = 't'; break;
        default:
          p = putChars(p, "u00", 3);
          *p++ = kHex[c >> 4];
          *p++ = kHex[c & 15];
      }
      ++in;
    }
    sink.done(p);
  }
  sink.put('"');
}

void newline(Sink& sink, int indent, int level) {
  const size_t n = static_cast<size_t>(indent * level);
  char* p = sink.room(n + 1);
  *p++ = '\n';
  std::memset(p, ' ', n);
  sink.done(p + n);
}

void writeValue(Sink& sink, const Json& v, int indent, int depth);
void writeValue(Sink& sink, const Value& v, int indent, int depth);

// A list's brackets, commas and line breaks around its items.
template <class Items>
void writeList(Sink& sink, const Items& items, int indent, int depth) {
  if (items.empty()) {
    sink.write("[]", 2);
    return;
  }
  sink.put('[');
  bool first = true;
  for (const auto& item : items) {
    if (!first) sink.put(',');
    first = false;
    if (indent) newline(sink, indent, depth + 1);
    writeValue(sink, item, indent, depth + 1);
  }
  if (indent) newline(sink, indent, depth);
  sink.put(']');
}

void writeValue(Sink& sink, const Json& v, int indent, int depth) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
    case Json::value_t::binary: sink.write("null", 4); return;
    case Json::value_t::boolean:
      if (*v.get_ptr<const bool*>()) sink.write("true", 4);
      else sink.write("false", 5);
      return;
    case Json::value_t::number_integer: sink.done(putInteger(sink.room(kNumberRoom), *v.get_ptr<const int64_t*>())); return;
    case Json::value_t::number_unsigned:
      sink.done(putUnsigned(sink.room(kNumberRoom), *v.get_ptr<const uint64_t*>()));
      return;
    case Json::value_t::number_float: sink.done(putJsNumber(sink.room(kNumberRoom), *v.get_ptr<const double*>())); return;
    case Json::value_t::string: putString(sink, v.get_ref<const std::string&>()); return;
    case Json::value_t::array:
      // The container is walked directly: the library's own iterators
      // look at the value's type on every step.
      writeList(sink, v.get_ref<const Json::array_t&>(), indent, depth);
      return;
    case Json::value_t::object: {
      const Json::object_t& members = v.get_ref<const Json::object_t&>();
      if (members.empty()) {
        sink.write("{}", 2);
        return;
      }
      sink.put('{');
      bool first = true;
      for (const auto& [key, item] : members) {
        if (!first) sink.put(',');
        first = false;
        if (indent) newline(sink, indent, depth + 1);
        putString(sink, key);
        sink.put(':');
        if (indent) sink.put(' ');
        writeValue(sink, item, indent, depth + 1);
      }
      if (indent) newline(sink, indent, depth);
      sink.put('}');
      return;
    }
  }
}

void writeValue(Sink& sink, const Value& v, int indent, int depth) {
  switch (v.type()) {
    case Value::Type::Null:
    case Value::Type::Absent: sink.write("null", 4); return;
    case Value::Type::Boolean:
      if (v.boolean()) sink.write("true", 4);
      else sink.write("false", 5);
      return;
    case Value::Type::Number: sink.done(putJsNumber(sink.room(kNumberRoom), v.number())); return;
    case Value::Type::String: putString(sink, v.string()); return;
    case Value::Type::Array: writeList(sink, v, indent, depth); return;
    case Value::Type::Object: {
      const size_t n = v.size();
      if (n == 0) {
        sink.write("{}", 2);
        return;
      }
      sink.put('{');
      for (size_t i = 0; i < n; ++i) {
        if (i) sink.put(',');
        if (indent) {
          newline(sink, indent, depth + 1);
          putString(sink, keyText(v.keyAt(i)));
          sink.write(": ", 2);
        } else {
          // The name already quoted and escaped, with its colon; most are
          // short, and every literal has 32 readable bytes.
          const std::string_view lit = keyLiteral(v.keyAt(i));
          if (lit.size() <= 32) {
            char* p = sink.room(32);
            std::memcpy(p, lit.data(), 32);
            sink.done(p + lit.size());
          } else {
            sink.write(lit);
          }
        }
        writeValue(sink, v.valueAt(i), indent, depth + 1);
      }
      if (indent) newline(sink, indent, depth);
      sink.put('}');
      return;
    }
  }
}

}  // namespace

void appendJsNumber(std::string& out, double value) {
  char buf[kNumberRoom];
  out.append(buf, putJsNumber(buf, value));
}

std::string jsNumberText(double value) {
  std::string out;
  appendJsNumber(out, value);
  return out;
}

void appendJsonString(std::string& out, std::string_view text) {
  Sink sink(out);
  putString(sink, text);
}

int nestingDepth(const Json& value) {
  if (!value.is_structured()) return 0;
  int deepest = 0;
  for (const auto& item : value) deepest = std::max(deepest, nestingDepth(item));
  return deepest + 1;
}

int nestingDepth(const Value& value) {
  if (!value.is_structured()) return 0;
  int deepest = 0;
  for (const Value& item : value) deepest = std::max(deepest, nestingDepth(item));
  return deepest + 1;
}

void writeJson(std::string& out, const Json& value) {
  Sink sink(out);
  writeValue(sink, value, 0, 0);
}

void writeJson(std::string& out, const Value& value) {
  Sink sink(out);
  writeValue(sink, value, 0, 0);
}

void writeJsonArray(std::string& out, const Records& records) {
  // A record is one block, read front to back; asking for the next ones'
  // first lines early hides the trip to memory between two records.
  constexpr size_t kAhead = 4;
  Sink sink(out);
  const size_t n = records.size();
  sink.put('[');
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n && records[i + kAhead]) {
      const char* p = reinterpret_cast<const char*>(records[i + kAhead].get());
      __builtin_prefetch(p);
      __builtin_prefetch(p + 64);
    }
    if (i) sink.put(',');
    if (records[i]) writeValue(sink, *records[i], 0, 0);
    else sink.write("null", 4);
  }
  sink.put(']');
}

std::string toJsonText(const Json& value) {
  std::string out;
  writeJson(out, value);
  return out;
}

std::string toJsonText(const Value& value) {
  std::string out;
  writeJson(out, value);
  return out;
}

std::string toPrettyJson(const Json& value, int indent) {
  std::string out;
  {
    Sink sink(out);
    writeValue(sink, value, indent, 0);
  }
  return out;
}

std::string toPrettyJson(const Value& value, int indent) {
  std::string out;
  {
    Sink sink(out);
    writeValue(sink, value, indent, 0);
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const Value& value) { return out << toJsonText(value); }

bool operator==(const Value& a, const Json& b) { return toJson(a) == b; }

// ---- The general library's values and records ----------------------------------

namespace {

void buildFrom(RecordBuilder& b, const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
    case Json::value_t::binary: b.null(); return;
    case Json::value_t::boolean: b.boolean(*v.get_ptr<const bool*>()); return;
    case Json::value_t::number_integer: b.number(static_cast<double>(*v.get_ptr<const int64_t*>())); return;
    case Json::value_t::number_unsigned: b.number(static_cast<double>(*v.get_ptr<const uint64_t*>())); return;
    case Json::value_t::number_float: b.number(*v.get_ptr<const double*>()); return;
    case Json::value_t::string: b.string(v.get_ref<const std::string&>(), true); return;
    case Json::value_t::array:
      b.beginArray();
      for (const Json& item : v.get_ref<const Json::array_t&>()) buildFrom(b, item);
      b.endArray();
      return;
    case Json::value_t::object:
      b.beginObject();
      for (const auto& [key, item] : v.get_ref<const Json::object_t&>()) {
        b.key(key);
        buildFrom(b, item);
      }
      b.endObject();
      return;
  }
}

}  // namespace

RecordPtr makeRecord(const Json& value) {
  ScratchBuilder b;
  buildFrom(*b, value);
  return b->finish();
}

Json toJson(const Value& value) {
  switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::Absent: return nullptr;
    case Value::Type::Boolean: return value.boolean();
    case Value::Type::Number: return value.number();
    case Value::Type::String: return std::string(value.string());
    case Value::Type::Array: {
      Json out = Json::array();
      auto& items = *out.get_ptr<Json::array_t*>();
      items.reserve(value.size());
      for (const Value& item : value) items.push_back(toJson(item));
      return out;
    }
    case Value::Type::Object: {
      Json out = Json::object();
      auto& members = *out.get_ptr<Json::object_t*>();
      members.reserve(value.size());
      for (const auto& [key, item] : value.items()) members.emplace_back(std::string(key), toJson(item));
      return out;
    }
  }
  return nullptr;
}

// ---- Reading fields ---------------------------------------------------------------

double jsNumberOfText(std::string_view s) {
  // Number("  12.5 ") is 12.5, Number("") is 0, Number("12abc") is NaN.
  const size_t b = s.find_first_not_of(" \t\n\r\f\v");
  if (b == std::string_view::npos) return 0;
  const size_t e = s.find_last_not_of(" \t\n\r\f\v");
  std::string_view t = s.substr(b, e - b + 1);
  if (t == "Infinity" || t == "+Infinity") return INFINITY;
  if (t == "-Infinity") return -INFINITY;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    uint64_t u = 0;
    auto r = std::from_chars(t.data() + 2, t.data() + t.size(), u, 16);
    return r.ptr == t.data() + t.size() && r.ec == std::errc() ? static_cast<double>(u) : NAN;
  }
  std::string_view body = t;
  if (body.front() == '+') {  // "+12" is 12, "+-12" is NaN
    body.remove_prefix(1);
    if (body.empty() || body.front() == '+' || body.front() == '-') return NAN;
  }
  double d = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), d);
  if (r.ec == std::errc::result_out_of_range) return std::strtod(std::string(t).c_str(), nullptr);
  if (r.ec != std::errc() || r.ptr != body.data() + body.size()) return NAN;
  // from_chars also takes "inf" and "nan", which Number() refuses.
  if (!std::isfinite(d)) return NAN;
  return d;
}

double jsNumber(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::boolean: return value.get<bool>() ? 1 : 0;
    case Json::value_t::null: return 0;
    case Json::value_t::string: return jsNumberOfText(value.get_ref<const std::string&>());
    default: return NAN;
  }
}

double jsNumber(const Value& value) {
  switch (value.type()) {
    case Value::Type::Number: return value.number();
    case Value::Type::Boolean: return value.boolean() ? 1 : 0;
    case Value::Type::Null: return 0;
    case Value::Type::String: return jsNumberOfText(value.string());
    default: return NAN;
  }
}

const Json* field(const Json& record, std::string_view key) {
  if (!record.is_object()) return nullptr;
  auto it = record.find(key);
  return it == record.end() ? nullptr : &*it;
}

const Value* field(const Value& record, std::string_view key) { return record.find(key); }

double numberField(const Json& record, std::string_view key) {
  const Json* v = field(record, key);
  return v ? jsNumber(*v) : NAN;
}

double numberField(const Value& record, std::string_view key) {
  const Value* v = field(record, key);
  return v ? jsNumber(*v) : NAN;
}

std::string textField(const Json& record, std::string_view key) {
  const Json* v = field(record, key);
  if (!v || v->is_null()) return {};
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return jsNumberText(v->get<double>());
  if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
  return toJsonText(*v);
}

std::string textField(const Value& record, std::string_view key) {
  const Value* v = field(record, key);
  if (!v || v->is_null()) return {};
  if (v->is_string()) return std::string(v->string());
  if (v->is_number()) return jsNumberText(v->number());
  if (v->is_boolean()) return v->boolean() ? "true" : "false";
  return toJsonText(*v);
}

bool truthy(const Json* value) {
  if (!value) return false;
  switch (value->type()) {
    case Json::value_t::null: return false;
    case Json::value_t::boolean: return value->get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
      const double d = value->get<double>();
      return d != 0 && !std::isnan(d);
    }
    case Json::value_t::string: return !value->get_ref<const std::string&>().empty();
    default: return true;
  }
}

bool truthy(const Value* value) {
  if (!value) return false;
  switch (value->type()) {
    case Value::Type::Null:
    case Value::Type::Absent: return false;
    case Value::Type::Boolean: return value->boolean();
    case Value::Type::Number: {
      const double d = value->number();
      return d != 0 && !std::isnan(d);
    }
    case Value::Type::String: return !value->string().empty();
    default: return true;
  }
}

}  // namespace brisko
