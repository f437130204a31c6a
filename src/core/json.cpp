#include "core/json.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace brisko {

RecordPtr makeRecord(Json value) { return std::make_shared<const Json>(std::move(value)); }

List makeList(Records records) { return std::make_shared<const Records>(std::move(records)); }

const List& emptyList() {
  static const List empty = makeList({});
  return empty;
}

const RecordPtr& nullRecord() {
  static const RecordPtr null = makeRecord(nullptr);
  return null;
}

namespace {

constexpr double kMaxSafeInteger = 9007199254740992.0;  // 2^53

void appendDigits(std::string& out, std::string_view digits, int n) {
  // digits: the k significant digits; n: position of the decimal point
  // (value = 0.digits × 10^n), as in ECMAScript's Number::toString.
  const int k = static_cast<int>(digits.size());
  if (k <= n && n <= 21) {
    out.append(digits);
    out.append(static_cast<size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(digits.substr(0, static_cast<size_t>(n)));
    out.push_back('.');
    out.append(digits.substr(static_cast<size_t>(n)));
  } else if (-6 < n && n <= 0) {
    out.append("0.");
    out.append(static_cast<size_t>(-n), '0');
    out.append(digits);
  } else {
    out.push_back(digits[0]);
    if (k > 1) {
      out.push_back('.');
      out.append(digits.substr(1));
    }
    out.push_back('e');
    const int e = n - 1;
    out.push_back(e < 0 ? '-' : '+');
    char buf[8];
    auto r = std::to_chars(buf, buf + sizeof buf, e < 0 ? -e : e);
    out.append(buf, r.ptr);
  }
}

}  // namespace

void appendJsNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  if (value == 0) {  // also negative zero
    out.push_back('0');
    return;
  }
  // Whole numbers of moderate size: the plain integer text is exactly what
  // JavaScript prints, and it is the common case for money and counts.
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(value));
    out.append(buf, r.ptr);
    return;
  }
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  const size_t ePos = sci.find('e');
  char digits[24];
  size_t k = 0;
  for (size_t i = 0; i < ePos; ++i)
    if (sci[i] != '.') digits[k++] = sci[i];
  int exponent = 0;
  std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
  appendDigits(out, std::string_view(digits, k), exponent + 1);
}

std::string jsNumberText(double value) {
  std::string out;
  appendJsNumber(out, value);
  return out;
}

namespace {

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

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  size_t i = 0;
  size_t runStart = 0;
  auto flush = [&](size_t end) { out.append(text.data() + runStart, end - runStart); };
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const size_t len = utf8Length(text, i);
      if (len) {
        i += len;
        continue;
      }
      flush(i);
      out.append("\xEF\xBF\xBD");  // U+FFFD for a byte that is not UTF-8
      runStart = ++i;
      continue;
    }
    flush(i);
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        out.append("\\u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    runStart = ++i;
  }
  flush(i);
  out.push_back('"');
}

namespace {

void appendInteger(std::string& out, int64_t v) {
  constexpr int64_t kMaxSafe = int64_t{1} << 53;
  if (v > kMaxSafe || v < -kMaxSafe) {
    appendJsNumber(out, static_cast<double>(v));
    return;
  }
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void writeValue(std::string& out, const Json& v, int indent, int depth) {
  auto newline = [&](int level) {
    out.push_back('\n');
    out.append(static_cast<size_t>(indent * level), ' ');
  };
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: out.append("null"); return;
    case Json::value_t::boolean: out.append(v.get<bool>() ? "true" : "false"); return;
    case Json::value_t::number_integer: appendInteger(out, v.get<int64_t>()); return;
    case Json::value_t::number_unsigned: {
      const auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(kMaxSafeInteger)) appendJsNumber(out, static_cast<double>(u));
      else appendInteger(out, static_cast<int64_t>(u));
      return;
    }
    case Json::value_t::number_float: appendJsNumber(out, v.get<double>()); return;
    case Json::value_t::string: appendJsonString(out, v.get_ref<const std::string&>()); return;
    case Json::value_t::binary: out.append("null"); return;
    case Json::value_t::array: {
      if (v.empty()) {
        out.append("[]");
        return;
      }
      out.push_back('[');
      bool first = true;
      for (const auto& item : v) {
        if (!first) out.push_back(',');
        first = false;
        if (indent) newline(depth + 1);
        writeValue(out, item, indent, depth + 1);
      }
      if (indent) newline(depth);
      out.push_back(']');
      return;
    }
    case Json::value_t::object: {
      if (v.empty()) {
        out.append("{}");
        return;
      }
      out.push_back('{');
      bool first = true;
      for (const auto& [key, item] : v.items()) {
        if (!first) out.push_back(',');
        first = false;
        if (indent) newline(depth + 1);
        appendJsonString(out, key);
        out.push_back(':');
        if (indent) out.push_back(' ');
        writeValue(out, item, indent, depth + 1);
      }
      if (indent) newline(depth);
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

void writeJson(std::string& out, const Json& value) { writeValue(out, value, 0, 0); }

std::string toJsonText(const Json& value) {
  std::string out;
  writeJson(out, value);
  return out;
}

std::string toPrettyJson(const Json& value, int indent) {
  std::string out;
  writeValue(out, value, indent, 0);
  return out;
}

double jsNumber(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::boolean: return value.get<bool>() ? 1 : 0;
    case Json::value_t::null: return 0;
    case Json::value_t::string: {
      // Number("  12.5 ") is 12.5, Number("") is 0, Number("12abc") is NaN.
      const auto& s = value.get_ref<const std::string&>();
      size_t b = s.find_first_not_of(" \t\n\r\f\v");
      if (b == std::string::npos) return 0;
      size_t e = s.find_last_not_of(" \t\n\r\f\v");
      std::string_view t(s.data() + b, e - b + 1);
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
    default: return NAN;
  }
}

const Json* field(const Json& record, std::string_view key) {
  if (!record.is_object()) return nullptr;
  auto it = record.find(key);
  return it == record.end() ? nullptr : &*it;
}

double numberField(const Json& record, std::string_view key) {
  const Json* v = field(record, key);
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

}  // namespace brisko
