// Money is rounded and written exactly as the page's JavaScript does it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/money.hpp"

namespace brisko {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(JsRound, HalvesGoTowardPlusInfinityAndNearHalvesDoNot) {
  const struct {
    double x, want;
  } cases[] = {
      {2.5, 3},   {-2.5, -2},  // std::round would give -3
      {0.5, 1},   {-0.5, -0},  {1.4999999999999998, 1},
      {0.49999999999999994, 0},  // floor(x + 0.5) would give 1
      {-1.5, -1}, {4503599627370497.0, 4503599627370497.0},  // beyond 2^52 nothing changes
      {-7.6, -8},
  };
  for (const auto& c : cases) EXPECT_EQ(jsRound(c.x), c.want) << c.x;
  EXPECT_TRUE(std::signbit(jsRound(-0.3))) << "Math.round(-0.3) is -0";
  EXPECT_TRUE(std::isnan(jsRound(kNaN)));
}

TEST(Round2, StoredMoneyRoundsToPaiseWithTheEpsilonLift) {
  const struct {
    double x, want;
  } cases[] = {
      {1.005, 1.01},  // just below the half in binary; the epsilon lifts it
      {1.004, 1.00},  {2.675, 2.68},  {1.255, 1.26}, {0.125, 0.13},
      {-1.005, -1.0},  // the lift works upward, so a negative just past the half rounds toward zero
      {-1.006, -1.01}, {123.456, 123.46}, {0.1 + 0.2, 0.3},
      {1e15 + 0.3, 1000000000000000.4},  // as the page computes it: the scaled value is past 2^53
      {kNaN, 0},      {kInf, 0},      {-kInf, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(round2(c.x), c.want) << c.x;
}

TEST(Round2, NeverGivesNegativeZero) {
  for (double x : {-0.001, -0.004, -0.0, -1e-300}) {
    const double r = round2(x);
    EXPECT_EQ(r, 0) << x;
    EXPECT_FALSE(std::signbit(r)) << x;
  }
}

TEST(Round3, WeightsKeepThreeDecimalsWithTheSameRule) {
  EXPECT_EQ(round3(1.0005), 1.001);
  EXPECT_EQ(round3(12.3456), 12.346);
  EXPECT_EQ(round3(kNaN), 0);
}

TEST(RoundPlain, CalculatorRoundingHasNoEpsilon) {
  EXPECT_EQ(roundPlain(1.005), 1.0);  // round2 gives 1.01
  EXPECT_EQ(roundPlain(2.345), 2.35);
  EXPECT_EQ(roundPlain(-2.345), -2.35);  // scaled it is -234.50000000000003
  EXPECT_FALSE(std::signbit(roundPlain(-0.001)));
  EXPECT_EQ(roundPlain(kNaN), 0);
}

TEST(ToFixed, MatchesJavaScriptIncludingExactTies) {
  const struct {
    double x;
    int digits;
    const char* want;
  } cases[] = {
      {0.25, 1, "0.3"},     // exact tie: JavaScript takes the larger, printf the even
      {0.125, 2, "0.13"},   {2.5, 0, "3"},      {-2.5, 0, "-3"},   {1.45, 1, "1.4"},  // 1.45 is below the half
      {9.95, 1, "9.9"},     {9.75, 1, "9.8"},   {99.95, 1, "100.0"},  // 99.95 is above the half
      {0.5, 0, "1"},        {1.5, 0, "2"},      {999.5, 0, "1000"},
      {-0.04, 1, "-0.0"},   {-0.0, 1, "0.0"},   {12.0, 3, "12.000"}, {1234.5, 2, "1234.50"},
      {1e21, 2, "1e+21"},   {kNaN, 2, "NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(toFixed(c.x, c.digits), c.want) << c.x << " to " << c.digits;
}

TEST(ToNum, ReadsTypedTextAndGivesZeroForAnythingElse) {
  const struct {
    const char* text;
    double want;
  } cases[] = {
      {"12.5", 12.5}, {"", 0}, {"  7 ", 7}, {".5", 0.5}, {"abc", 0}, {"12abc", 0}, {"Infinity", 0}, {"1e3", 1000},
  };
  for (const auto& c : cases) EXPECT_EQ(toNum(std::string_view(c.text)), c.want) << c.text;
  EXPECT_EQ(toNum(Json(42)), 42);
  EXPECT_EQ(toNum(Json()), 0);
}

TEST(GroupIndianDigits, LastThreeThenPairs) {
  const struct {
    const char* in;
    const char* want;
  } cases[] = {
      {"", ""},
      {"7", "7"},
      {"999", "999"},
      {"1000", "1,000"},
      {"100000", "1,00,000"},
      {"1234567", "12,34,567"},
      {"123456789", "12,34,56,789"},
      {"1234.5", "1,234.5"},
      {"-1234567", "-12,34,567"},
      {"12a456", "12a456"},  // not digits: left alone
  };
  for (const auto& c : cases) EXPECT_EQ(groupIndianDigits(c.in), c.want) << c.in;
}

TEST(Inr, RupeeSignIndianGroupingAndPaiseOnlyWhenThereArePaise) {
  const struct {
    double x;
    const char* want;
  } cases[] = {
      {0, "₹0"},
      {100, "₹100"},
      {-1234.5, "-₹1,234.50"},
      {1234567.5, "₹12,34,567.50"},
      {-45.6, "-₹45.60"},
      {0.1 + 0.2, "₹0.30"},
      {1.005, "₹1"},  // plain rounding: 1.005 is 1.00 here
      {999.999, "₹1,000"},
      {-0.001, "₹0"},  // rounds to zero: no minus sign
      {1e7, "₹1,00,00,000"},
      {kNaN, "₹0"},
  };
  for (const auto& c : cases) EXPECT_EQ(inr(c.x), c.want) << c.x;
}

TEST(InrShort, CroresLakhsAndThousandsWithOneDecimal) {
  const struct {
    double x;
    const char* want;
  } cases[] = {
      {99999, "₹100K"}, {150000, "₹1.5L"},  {20000000, "₹2Cr"}, {12000, "₹12K"}, {1000, "₹1K"},
      {1250, "₹1.3K"},  // 1.25 is an exact tie and goes up
      {-150000, "-₹1.5L"}, {999, "₹999"}, {-45.6, "-₹45.60"}, {123456789, "₹12.3Cr"},
  };
  for (const auto& c : cases) EXPECT_EQ(inrShort(c.x), c.want) << c.x;
}

}  // namespace
}  // namespace brisko
