// The shop calculator: discount before GST, GST inside or on top, halves that
// add up, the change to give, and the six small calculators.
#include <gtest/gtest.h>

#include <limits>

#include "billing/calculator.hpp"

namespace brisko {
namespace {

// Stands for a number that could not be read. The cases below expect it to count as 0, whether as
// a discount, a GST rate or a quantity.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(CalcDiscount, NeverMoreThanTheSubtotalAndNothingForNonPositiveValues) {
  // 33.333 % of 99.99 is 33.3297, so 33.33. In the last case 1.005 is held as a double slightly
  // below 1.005, so plain rounding goes down to 1, whereas the round2 operation gives 1.01 for the
  // same number.
  const struct {
    double subtotal;
    DiscountKind kind;
    double value, want;
  } cases[] = {
      {200, DiscountKind::Percent, 150, 200},  // 150 % caps at the whole subtotal
      {200, DiscountKind::Percent, 12.5, 25},
      {200, DiscountKind::Flat, 50, 50},
      {200, DiscountKind::Flat, 500, 200},
      {200, DiscountKind::Flat, -5, 0},
      {200, DiscountKind::Percent, kNaN, 0},
      {-50, DiscountKind::Flat, 10, 0},        // a negative subtotal counts as 0
      {99.99, DiscountKind::Percent, 33.333, 33.33},
      {1.005, DiscountKind::Percent, 100, 1},  // plain rounding: 1.005 is 1.00 here
  };
  for (const auto& c : cases)
    EXPECT_EQ(calcDiscount(c.subtotal, c.kind, c.value), c.want) << c.subtotal << " " << c.value;
}

TEST(CalcGst, InsideOrOnTopAndHalvesThatAlwaysAddUp) {
  // Inclusive takes the tax out of the amount: 1000 / 1.18 is 847.46, and the tax is the remaining
  // 152.54, so the two add up to the 1000 paid. Exclusive adds it: 18 % of 1950 is 351, giving
  // 2301. A negative or NaN rate means no tax, and a negative amount counts as 0.
  const struct {
    double amount, rate;
    GstMode mode;
    GstSplit split;
    CalcGst want;  // taxable, tax, cgst, sgst, igst, total
  } cases[] = {
      {105, 5, GstMode::Inclusive, GstSplit::Intra, {100, 5, 2.5, 2.5, 0, 105}},
      {1000, 18, GstMode::Inclusive, GstSplit::Inter, {847.46, 152.54, 0, 0, 152.54, 1000}},
      {1950, 18, GstMode::Exclusive, GstSplit::Intra, {1950, 351, 175.5, 175.5, 0, 2301}},
      // An odd paisa of tax: the second half takes the rest, so 0.03 splits 0.02 + 0.01.
      {0.25, 12, GstMode::Exclusive, GstSplit::Intra, {0.25, 0.03, 0.02, 0.01, 0, 0.28}},
      {500, 0, GstMode::Exclusive, GstSplit::Intra, {500, 0, 0, 0, 0, 500}},
      {500, -18, GstMode::Inclusive, GstSplit::Intra, {500, 0, 0, 0, 0, 500}},
      {500, kNaN, GstMode::Exclusive, GstSplit::Inter, {500, 0, 0, 0, 0, 500}},
      {-500, 18, GstMode::Exclusive, GstSplit::Inter, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const CalcGst g = calcGst(c.amount, c.rate, c.mode, c.split);
    // Six checks follow for each case; the trace puts the amount and rate into the message of
    // whichever fails.
    SCOPED_TRACE(std::to_string(c.amount) + " at " + std::to_string(c.rate));
    EXPECT_EQ(g.taxable, c.want.taxable);
    EXPECT_EQ(g.tax, c.want.tax);
    EXPECT_EQ(g.cgst, c.want.cgst);
    EXPECT_EQ(g.sgst, c.want.sgst);
    EXPECT_EQ(g.igst, c.want.igst);
    EXPECT_EQ(g.total, c.want.total);
  }
}

TEST(CalcBill, TakesTheDiscountBeforeGst) {
  // 150 % would take 300 off 200. The cap leaves 0 taxable, so the GST and the total are 0 too and
  // never negative.
  const CalcBill all = calcBill({200, DiscountKind::Percent, 150, 18, GstMode::Exclusive, GstSplit::Intra});
  EXPECT_EQ(all.discount, 200);
  EXPECT_EQ(all.taxable, 0);
  EXPECT_EQ(all.total, 0);

  // 10 % off 1000 leaves 900; 18 % on top is 162.
  const CalcBill b = calcBill(calcBillInput(Json{{"subtotal", 1000},
                                                 {"discountKind", "pct"},
                                                 {"discountValue", "10"},
                                                 {"gstRate", 18},
                                                 {"gstMode", "excl"},
                                                 {"gstSplit", "inter"}}));
  // The discount value arrives as the text "10" and is still read as a number. Comparing the whole
  // JSON also shows that the inter split puts all 162 into igst and leaves the halves at 0.
  EXPECT_EQ(toJsonText(toJson(b)),
            R"({"subtotal":1000,"discount":100,"taxable":900,"tax":162,"cgst":0,"sgst":0,"igst":162,"total":1062})");

  // Missing fields: no discount, no GST.
  EXPECT_EQ(calcBill(calcBillInput(Json{{"subtotal", 99.5}})).total, 99.5);
}

TEST(CalcBill, ATapeOfTwelveHundredAndThreeAtTwoFiftyWithGstOnTopAndChange) {
  // 3 x 250 is 750, which brings the tape to 1950. The GST of 351 then splits into two even halves
  // of 175.5.
  const double subtotal = 1200 + lineAmount(3, 250);
  EXPECT_EQ(subtotal, 1950);
  const CalcBill b = calcBill({subtotal, DiscountKind::Flat, 0, 18, GstMode::Exclusive, GstSplit::Intra});
  EXPECT_EQ(b.total, 2301);
  EXPECT_EQ(b.cgst, 175.5);
  EXPECT_EQ(b.sgst, 175.5);
  EXPECT_EQ(changeDue(2500, b.total), 199);
  // A short payment keeps its minus sign, 2000 - 2301 = -301; it is not cut off at 0.
  EXPECT_EQ(changeDue(2000, b.total), -301);  // still to pay
}

TEST(SmallHelpers, LineAmountChangeAndPadDisplay) {
  EXPECT_EQ(lineAmount(1.005, 1), 1.0);  // plain rounding: round2 would give 1.01
  EXPECT_EQ(lineAmount(kNaN, 3), 0);
  // 100.1 - 100 in doubles is slightly below 0.1, so this exact comparison holds only because the
  // change is rounded.
  EXPECT_EQ(changeDue(100.1, 100), 0.1);
  // Digits are grouped the Indian way, the last three and then pairs. A leading point gets a 0
  // before it, and a trailing point stays, so the display follows what has been typed so far.
  const struct {
    const char* typed;
    const char* shown;
  } pad[] = {{"", "0"}, {".", "0."}, {".5", "0.5"}, {"0.", "0."}, {"1234567.25", "12,34,567.25"}, {"100000", "1,00,000"}, {"999", "999"}};
  for (const auto& p : pad) EXPECT_EQ(calcDisplay(p.typed), p.shown) << p.typed;
}

TEST(SmallCalculators, StartValuesGiveTheFiguresAndTextsTheScreenShows) {
  // An empty object makes each calculator use its start values. The jewellery figures show how
  // they build up: 86400 + 1728 + 10368 = 98496 taxable, and 3 % GST on that is 2954.88. The EMI
  // total 622751 is no whole multiple of 10379, because it comes from the instalment before
  // rounding. The margin and discount values stay unrounded; only their display texts are rounded.
  const struct {
    Json (*fn)(const Json&);
    const char* name;
    const char* want;
  } cases[] = {
      {jewelleryEstimate, "jewellery",
       R"({"values":{"netWeight":12,"metalValue":86400,"wastage":1728,"making":10368,"stoneValue":0,)"
       R"("taxable":98496,"gst":2954.88,"total":101450.88,"oldGold":0,"netPayable":101450.88},)"
       R"("display":{"netWeight":"12.000 g","metalValue":"₹86,400","wastage":"₹1,728","making":"₹10,368",)"
       R"("stoneValue":"₹0","taxable":"₹98,496","gst":"₹2,954.88","total":"₹1,01,450.88","oldGold":"₹0",)"
       R"("netPayable":"₹1,01,450.88"}})"},
      {emiCalc, "emi",
       R"({"values":{"emi":10379,"totalPayable":622751,"interest":122751},)"
       R"("display":{"emi":"₹10,379","totalPayable":"₹6,22,751","interest":"₹1,22,751"}})"},
      {sipCalc, "sip",
       R"({"values":{"months":120,"invested":600000,"maturity":1161695,"gains":561695},)"
       R"("display":{"months":"120","invested":"₹6,00,000","maturity":"₹11,61,695","gains":"₹5,61,695"}})"},
      {marginCalc, "margin",
       R"({"values":{"profit":150,"margin":27.27272727272727,"markup":37.5},)"
       R"("display":{"profit":"₹150","margin":"27.3%","markup":"37.5%"}})"},
      {discountCalc, "discount",
       R"({"values":{"salePrice":799.2,"save":199.79999999999995},"display":{"salePrice":"₹799.20","save":"₹199.80"}})"},
      {breakevenCalc, "breakeven",
       R"({"values":{"contribution":200,"units":250},"display":{"contribution":"₹200","units":"250 units/mo"}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(toJsonText(c.fn(Json::object())), c.want) << c.name;
}

TEST(SmallCalculators, EdgesOfEachFormula) {
  // Reads one display text. at() throws on a missing key, so a renamed member fails the test
  // instead of comparing as empty.
  auto display = [](Json (*fn)(const Json&), const char* inputs, const char* key) {
    return fn(Json::parse(inputs)).at("display").at(key).get<std::string>();
  };
  auto value = [](Json (*fn)(const Json&), const char* inputs, const char* key) {
    return fn(Json::parse(inputs)).at("values").at(key).get<double>();
  };
  // EMI: zero rate divides evenly; no loan or no months gives zeros.
  EXPECT_EQ(display(emiCalc, R"({"loan":100000,"ratePct":0,"months":12})", "emi"), "₹8,333");
  // 100000 / 12 is shown as 8,333, but twelve times that is only 99996. The interest comes out as
  // 0 because the total does not use the rounded instalment.
  EXPECT_EQ(value(emiCalc, R"({"loan":100000,"ratePct":0,"months":12})", "interest"), 0);
  EXPECT_EQ(value(emiCalc, R"({"loan":0})", "totalPayable"), 0);
  EXPECT_EQ(value(emiCalc, R"({"months":"0"})", "emi"), 0);
  // SIP: months are rounded years x 12; zero return is just the sum paid in.
  EXPECT_EQ(value(sipCalc, R"({"years":0.04})", "months"), 0);
  // 0.04 years is 0.48 months, which rounds to 0, so nothing is paid in and nothing matures.
  EXPECT_EQ(value(sipCalc, R"({"years":0.04})", "maturity"), 0);
  // Twelve months of the start amount, 5000, with no growth.
  EXPECT_EQ(value(sipCalc, R"({"ratePct":0,"years":1})", "maturity"), 60000);
  // Margin: no selling price or cost gives 0 %, a loss shows a minus.
  EXPECT_EQ(display(marginCalc, R"({"sell":0})", "margin"), "0.0%");
  // Markup divides by the cost and margin by the selling price, so each needs its own guard
  // against a zero.
  EXPECT_EQ(display(marginCalc, R"({"cost":0})", "markup"), "0.0%");
  // Markup is measured against the cost: (350 - 400) / 400 = -12.5 %.
  EXPECT_EQ(display(marginCalc, R"({"cost":400,"sell":350})", "markup"), "-12.5%");
  EXPECT_EQ(display(marginCalc, R"({"cost":400,"sell":350})", "profit"), "-₹50");
  // Discount: percent clamped to 0..100.
  EXPECT_EQ(value(discountCalc, R"({"mrp":500,"pct":150})", "salePrice"), 0);
  // -10 is raised to 0, so nothing is saved; 150 in the check above is lowered to 100, so the
  // price is 0 and not negative.
  EXPECT_EQ(value(discountCalc, R"({"mrp":500,"pct":-10})", "save"), 0);
  // Breakeven: no positive contribution means it never breaks even.
  EXPECT_EQ(display(breakevenCalc, R"({"price":300,"cost":300})", "units"), "—");
  // Each unit contributes 10 - 3 = 7, and 1234567 / 7 is about 176366.7, shown as a whole number
  // of units.
  EXPECT_EQ(display(breakevenCalc, R"({"fixed":1234567,"price":10,"cost":3})", "units"), "1,76,367 units/mo");
  // No fixed cost is a real answer of 0 units, unlike the dash, which means there is no answer.
  EXPECT_EQ(display(breakevenCalc, R"({"fixed":0})", "units"), "0 units/mo");
  // Jewellery: negatives count as 0; old gold gives a net payable never below 0.
  EXPECT_EQ(display(jewelleryEstimate, R"({"stoneWeight":-3})", "netWeight"), "12.500 g");
  // The start gross weight is 12.5 g, so 20 g of stone would leave -7.5; the net weight stops at
  // 0.
  EXPECT_EQ(display(jewelleryEstimate, R"({"stoneWeight":20})", "netWeight"), "0.000 g");
  const Json j = jewelleryEstimate(Json::parse(
      R"({"grossWeight":10,"stoneWeight":0.25,"ratePerGram":6543.21,"makingPct":11,"wastagePct":2.5,)"
      R"("stoneValue":1500,"oldGold":20000})"));
  // Net weight is 9.75 g, worth 63796.30. Wastage of 2.5 % and making of 11 % are both taken on
  // that metal value, adding 1594.91 and 7017.59. With 1500 for stones the taxable sum is
  // 73908.80, and 3 % GST gives 76126.06.
  EXPECT_EQ(j.at("display").at("total"), "₹76,126.06");
  // Old gold comes off after GST: 76126.06 - 20000.
  EXPECT_EQ(j.at("display").at("netPayable"), "₹56,126.06");
  EXPECT_EQ(value(jewelleryEstimate, R"({"oldGold":999999})", "netPayable"), 0);
}

TEST(SmallCalculators, InputsAreReadLikeTheFieldsOnTheScreen) {
  // Null takes the start value, an emptied field reads as 0, text is a number.
  EXPECT_EQ(toJsonText(marginCalc(Json::parse(R"({"cost":null,"sell":"600"})")).at("values").at("profit")), "200");
  // Both read as 0, so the profit is 0. Had the emptied cost taken its start value of 400, this
  // would be -400.
  EXPECT_EQ(toJsonText(marginCalc(Json::parse(R"({"cost":"","sell":"abc"})")).at("values").at("profit")), "0");
}

}  // namespace
}  // namespace brisko
