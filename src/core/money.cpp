#include "core/money.hpp"

#include <cmath>
#include <cstdio>

namespace brisko {

namespace {

constexpr double kTwoTo52 = 4503599627370496.0;

// Exact powers of ten for toFixed (all below 2^53 * 2^22, so exact doubles).
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
                             1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Writes the integer part of `text` (which may carry a decimal part) in
// Indian grouping.
std::string groupAmountText(const std::string& text) {
  size_t dot = text.find('.');
  if (dot == std::string::npos) return groupIndianDigits(text);
  return groupIndianDigits(text.substr(0, dot)) + text.substr(dot);
}

}  // namespace

double round3(double x) { return money_detail::roundScaled(x, kNumberEpsilon, 1000); }

std::string toFixed(double x, int digits) {
  if (digits < 0) digits = 0;
  if (digits > 20) digits = 20;
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  if (std::fabs(x) >= 1e21) return jsNumberText(x);
  const bool negative = x < 0;
  const double a = std::fabs(x);
  // printf rounds the exact decimal value correctly but sends an exact tie to
  // the even digit; toFixed sends it to the larger magnitude. Find exact ties
  // from the error-free product a * 10^digits = t + e.
  const double p = kPow10[digits];
  const double t = a * p;
  const double e = std::fma(a, p, -t);
  const bool tie = t >= kTwoTo52 ? (e - std::floor(e) == 0.5) : (e == 0 && t - std::floor(t) == 0.5);
  char buf[96];
  std::string s;
  if (!tie) {
    std::snprintf(buf, sizeof buf, "%.*f", digits, a);
    s = buf;
  } else {
    // A tie has exactly digits + 1 decimals ending in 5: print them exactly,
    // drop the 5 and add one unit in the last place.
    std::snprintf(buf, sizeof buf, "%.*f", digits + 1, a);
    s = buf;
    s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    int i = static_cast<int>(s.size()) - 1;
    for (; i >= 0; --i) {
      if (s[i] == '.') continue;
      if (s[i] == '9') {
        s[i] = '0';
      } else {
        ++s[i];
        break;
      }
    }
    if (i < 0) s.insert(s.begin(), '1');
  }
  return negative ? "-" + s : s;
}

double toNum(const Json& value) {
  const double d = jsNumber(value);
  return std::isfinite(d) ? d : 0;
}

double toNum(std::string_view text) { return toNum(Json(std::string(text))); }

std::string groupIndianDigits(std::string_view text) {
  std::string_view s = text;
  std::string_view sign;
  if (!s.empty() && s.front() == '-') {
    sign = s.substr(0, 1);
    s.remove_prefix(1);
  }
  const size_t dot = s.find('.');
  const std::string_view whole = s.substr(0, dot);
  const std::string_view rest = dot == std::string_view::npos ? std::string_view() : s.substr(dot);
  if (!allDigits(whole) || whole.size() <= 3) return std::string(text);
  const size_t head = whole.size() - 3;
  std::string out(sign);
  out.reserve(text.size() + head / 2 + 1);
  size_t i = 0;
  size_t group = head % 2 == 0 ? 2 : 1;
  while (i < head) {
    out.append(whole.substr(i, group));
    out.push_back(',');
    i += group;
    group = 2;
  }
  out.append(whole.substr(head));
  out.append(rest);
  return out;
}

std::string inr(double x) {
  const double r = roundPlain(x);
  const bool negative = r < 0;
  const double a = std::fabs(r);
  std::string digits;
  if (a == std::floor(a)) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", a);
    digits = buf;
  } else {
    digits = toFixed(a, 2);
  }
  return (negative ? "-₹" : "₹") + groupAmountText(digits);
}

std::string inrShort(double x) {
  if (!std::isfinite(x)) return inr(x);
  const double a = std::fabs(x);
  auto scaled = [&](double v, const char* suffix) {
    std::string s = toFixed(v, 1);
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return std::string(x < 0 ? "-₹" : "₹") + s + suffix;
  };
  if (a >= 1e7) return scaled(a / 1e7, "Cr");
  if (a >= 1e5) return scaled(a / 1e5, "L");
  if (a >= 1e3) return scaled(a / 1e3, "K");
  return inr(x);
}

}  // namespace brisko
