#pragma once
// How money is rounded and written.
//
// Rupees are doubles; paise are the two decimals. Stored money is rounded only
// by round2; the shop calculator and the money text use roundPlain. Both are
// built on jsRound so that every figure matches, to the last bit, what the
// page computes with Math.round. Never use std::round for money: it rounds
// halves away from zero (-2.5 gives -3, Math.round gives -2).
//
// Every function here is pure and may be called from any thread.
#include <cmath>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace brisko {

// Number.EPSILON: the gap between 1 and the next double.
inline constexpr double kNumberEpsilon = 2.220446049250313e-16;

// Math.round: the nearest integer, halves toward +infinity, computed from
// x - floor(x) so 0.49999999999999994 gives 0 (floor(x + 0.5) would give 1).
// NaN and the infinities come back unchanged; -0.3 gives -0.
inline double jsRound(double x);

// Money rounded to paise: jsRound((x + Number.EPSILON) * 100) / 100. The
// epsilon lifts values such as 1.005, whose binary form lies just below the
// half, so they round up (1.01). A non-finite input gives 0 and a negative
// zero result is returned as 0.
inline double round2(double x);

// The same rule with three decimals (weights, loose quantities).
double round3(double x);

// Plain half-up to paise without the epsilon: jsRound(x * 100) / 100, so
// 1.005 gives 1.00. Used by the shop calculator and by inr(). A non-finite
// input gives 0 and a negative zero result is returned as 0.
inline double roundPlain(double x);

// Number.prototype.toFixed(digits) for digits 0..20: exact decimal value of
// the double, a tie goes to the larger magnitude ((0.25).toFixed(1) is "0.3",
// printf would give "0.2"); -0.04 with one digit gives "-0.0" as JavaScript
// does. |x| >= 1e21 gives the plain number text; NaN gives "NaN".
std::string toFixed(double x, int digits);

// The typed text as a number the way Number() reads it ("" and "  " give 0,
// "12.5" gives 12.5); anything that is not a finite number gives 0.
double toNum(std::string_view text);
// Same for a JSON value (numbers as they are, text as above, others via Number()).
double toNum(const Json& value);

// Indian digit grouping of a digit text: up to three digits stay as they
// are; otherwise the last three digits form the last group and the digits
// before them go in pairs from the right ("1234567" gives "12,34,567",
// "100000" gives "1,00,000"). A leading minus sign is kept in front and a
// decimal part after a point is left as typed ("1234.5" gives "1,234.5").
// Text whose integer part is not all digits is returned unchanged.
std::string groupIndianDigits(std::string_view digits);

// Money text: rounded to paise (roundPlain), "₹" or "-₹" for a negative
// amount, Indian grouping, exactly two decimals when there are paise and
// none when the amount is whole: inr(0) "₹0", inr(-1234.5) "-₹1,234.50",
// inr(1234567.5) "₹12,34,567.50". A non-finite amount is written "₹0".
std::string inr(double x);

// Abbreviated money text: crores "Cr" from 1,00,00,000, lakhs "L" from
// 1,00,000, thousands "K" from 1,000, one decimal with a trailing ".0"
// dropped ("₹2Cr", "₹1.5L", "₹100K" for 99999), "-" before the rupee sign
// for a negative amount; below 1,000 it is inr(x).
std::string inrShort(double x);

// ---- Inline definitions (these run once per figure of every line) --------

inline double jsRound(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  const double f = std::floor(x);
  const double r = (x - f >= 0.5) ? f + 1 : f;
  if (r == 0 && std::signbit(x)) return -0.0;
  return r;
}

namespace money_detail {
// Math.round((x + lift) * scale) / scale, with non-finite input as 0 and no
// negative zero. `scale` is 1 or more.
//
// This runs several times for every line of every invoice, so the common
// case avoids the library floor (a call on plain x86-64) and the checks that
// only matter far from money: while |y| < 2^52 the truncating conversion to
// an integer is exact, and stepping down when it landed above y gives
// floor(y). The conversion never gives a negative zero, and neither do
// 0 - 0, 1 - 1, -1 + 1 or adding 0 to a nonzero whole number, so no negative
// zero comes out of this path; and a whole number of at most 2^52 divided by
// a scale of 1 or more stays finite. Anything else (NaN, the infinities, a
// scaled value past 2^52, where every double is already whole) takes the
// plain path.
inline double roundScaled(double x, double lift, double scale) {
  const double y = (x + lift) * scale;
  if (std::fabs(y) < 4503599627370496.0) [[likely]] {
    // Written without branches: whether a figure rounds up is as good as
    // random, and a mispredicted branch costs more than the arithmetic.
    double f = static_cast<double>(static_cast<long long>(y));
    f -= static_cast<double>(f > y);
    return (f + static_cast<double>(y - f >= 0.5)) / scale;
  }
  if (!std::isfinite(x)) return 0;
  const double q = y / scale;  // whole already, or infinite when the scaling overflowed
  return std::isfinite(q) ? q : x;  // only beyond 1e306, where no paise are left to round
}
}  // namespace money_detail

inline double round2(double x) { return money_detail::roundScaled(x, kNumberEpsilon, 100); }
inline double roundPlain(double x) { return money_detail::roundScaled(x, 0, 100); }

}  // namespace brisko
