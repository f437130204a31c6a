// The rounding used for every stored figure takes a shortcut for ordinary
// amounts; it must give the very same double as the plain formula
// Math.round((x + lift) * scale) / scale (non-finite as 0, no negative zero)
// for every input, not just close to it.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/money.hpp"

namespace brisko {
namespace {

// The formula written out with the library floor, as the page computes it.
double mathRound(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  const double f = std::floor(x);
  const double r = (x - f >= 0.5) ? f + 1 : f;
  if (r == 0 && std::signbit(x)) return -0.0;
  return r;
}

double plainRound(double x, double lift, double scale) {
  if (!std::isfinite(x)) return 0;
  const double r = mathRound((x + lift) * scale) / scale;
  if (!std::isfinite(r)) return x;
  return r == 0 ? 0.0 : r;
}

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

// Amounts as they occur (paise, half paise, sub-paise remainders of a rate
// times a quantity), amounts of every size, and arbitrary bit patterns,
// each with both signs.
std::vector<double> inputs() {
  std::vector<double> xs = {
      0.0, -0.0, 1.005, -1.005, 0.125, -0.125, 2.675, 1.255, 0.005, -0.005, 0.0049999999999999, 0.015,
      1e-300, -1e-300, 5e-324, 0.49999999999999994, 0.5, -0.5, 4503599627370496.0 / 100, 4503599627370495.5 / 100,
      4503599627370497.0 / 100, 4503599627370496.0, 4503599627370497.0, 9007199254740993.0 / 100, 1e15 + 0.3,
      1.7976931348623157e306, 1.8e306, -1.8e306, DBL_MAX, -DBL_MAX, std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
  };
  std::mt19937_64 rng(20240401);
  std::uniform_int_distribution<int64_t> cents(-100'000'000'000, 100'000'000'000);
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<int> exponent(-30, 60);
  for (int i = 0; i < 200'000; ++i) {
    const int64_t k = cents(rng);
    xs.push_back(static_cast<double>(k) / 100);                   // whole paise
    xs.push_back(static_cast<double>(k) / 100 + 0.005);           // half a paisa: the ties
    xs.push_back(static_cast<double>(k) / 1000);                  // three decimals
    xs.push_back(static_cast<double>(k % 100000) * 0.01 * 18 / 100);  // a tax on a small taxable value
    xs.push_back((unit(rng) - 0.5) * std::ldexp(1.0, exponent(rng)));
    double any = std::bit_cast<double>(rng());
    xs.push_back(any);
  }
  const size_t n = xs.size();
  for (size_t i = 0; i < n; ++i) xs.push_back(-xs[i]);
  return xs;
}

TEST(RoundingShortcut, GivesTheSameDoubleAsThePlainFormulaForEveryInput) {
  const std::vector<double> xs = inputs();
  size_t mismatches = 0;
  for (double x : xs) {
    const struct {
      const char* name;
      double got, want;
    } checks[] = {
        {"round2", round2(x), plainRound(x, kNumberEpsilon, 100)},
        {"roundPlain", roundPlain(x), plainRound(x, 0, 100)},
        {"round3", round3(x), plainRound(x, kNumberEpsilon, 1000)},
        {"scale 1", money_detail::roundScaled(x, kNumberEpsilon, 1), plainRound(x, kNumberEpsilon, 1)},
        {"scale 10000", money_detail::roundScaled(x, kNumberEpsilon, 10000), plainRound(x, kNumberEpsilon, 10000)},
    };
    for (const auto& c : checks) {
      if (bits(c.got) == bits(c.want)) continue;
      if (++mismatches <= 10)
        ADD_FAILURE() << c.name << "(" << std::hexfloat << x << ") gave " << c.got << ", the formula gives " << c.want;
    }
  }
  EXPECT_EQ(mismatches, 0u) << "of " << xs.size() << " inputs";
}

}  // namespace
}  // namespace brisko
