#pragma once
// The shop calculator's maths: the bill (discount, then GST), the change to
// give, quantity-times-rate lines, and the six small calculators behind
// "EMI, SIP, margin, discount and breakeven".
//
// Every function is pure and may be called from any thread. The screen holds
// only what the user typed; every figure and every text it shows comes from
// here.
//
// Rounding: the bill functions round with plain half-up to paise
// (roundPlain: 1.005 gives 1.00), not with round2's epsilon rule, because
// the calculator shows what a hand calculation would give. Inputs that are
// not finite numbers (NaN, infinity) count as 0, so a half-typed field never
// turns a figure into NaN.
//
// ---------------------------------------------------------------------------
// Operations (registered under these names; arguments are a JSON array):
//
//   calcDiscount(subtotal, kind, value) -> number
//       kind "pct" (percent, capped at 100) or "flat" (rupees; any other kind
//       reads as flat). Never more than the subtotal, never below 0.
//
//   calcGst(amount, rate, mode, split) -> {taxable, tax, cgst, sgst, igst, total}
//       mode "incl" (GST already inside the amount) or "excl" (added on top;
//       any other mode reads as excl); split "intra" (CGST+SGST) or "inter"
//       (IGST; any other split reads as intra). Intra-state halves always add
//       up to the tax: cgst = r(tax / 2), sgst = r(tax - cgst).
//
//   calcBill({subtotal, discountKind, discountValue, gstRate, gstMode, gstSplit})
//       -> {subtotal, discount, taxable, tax, cgst, sgst, igst, total}
//       The discount is always taken before GST. Missing fields: subtotal 0,
//       discountKind "flat", discountValue 0, gstRate 0, gstMode "excl",
//       gstSplit "intra" (the screen passes its own start values: 18, excl,
//       intra, flat).
//
//   changeDue(received, total) -> number   r(received - total); negative
//       means the customer still has to pay that much.
//   lineAmount(qty, rate) -> number        r(qty * rate)
//   toNum(text) -> number                  the typed text as a number, 0 when
//       it is not a finite number ("" gives 0, "12.5" gives 12.5).
//   calcDisplay(text) -> text              what the pad shows for the typed
//       text: "" shows "0", ".5" shows "0.5", "1234567.25" shows
//       "12,34,567.25" (only the integer part is grouped; typed decimals stay
//       as typed).
//
// The six small calculators each take ONE object of inputs. A key that is
// absent or null takes its start value; any other value is read as
// JavaScript's Number() would read it ("" reads as 0), and a result that is
// not a finite number counts as 0. Each returns
//       {"values": {key: number, ...}, "display": {key: text, ...}}
// where "display" has exactly the keys of "values", each as the screen shows
// it. Money texts are inr() texts ("₹10,379", "₹799.20").
//
//   jewelleryEstimate
//     inputs (start value): grossWeight (12.5), stoneWeight (0.5),
//       ratePerGram (7200), makingPct (12), wastagePct (2), stoneValue (0),
//       gstPct (3), oldGold (0). Negative inputs count as 0.
//     values / display:
//       netWeight    max(0, gross - stone)            display "12.000 g"
//       metalValue   net * rate                       "₹86,400"
//       wastage      metal * wastage% (label "Wastage")
//       making       metal * making%  (label "Making")
//       stoneValue   the stone value
//       taxable      metal + wastage + making + stone
//       gst          taxable * GST%
//       total        "Estimated Grand Total" = taxable + gst
//       oldGold      "Less: Old gold exchange"  } the screen shows these two
//       netPayable   "Net Payable" = max(0, total - oldGold)  } rows only when
//                                                  values.oldGold > 0
//     No intermediate rounding; money display is inr().
//
//   emiCalc
//     inputs: loan (500000), ratePct (9, yearly), months (60)
//     values / display:
//       emi          "Monthly EMI", rounded to the rupee       "₹10,379"
//       totalPayable "Total payable" = round(EMI * months)
//       interest     "Interest" = round(EMI * months - loan)
//     (totalPayable and interest come from the unrounded EMI.) All 0 when
//     loan <= 0 or months <= 0. A zero rate gives EMI = loan / months.
//
//   sipCalc
//     inputs: monthly (5000), ratePct (12, yearly), years (10)
//     values / display:
//       months       round(12 * years)                         "120"
//       invested     "Invested" = round(monthly * months)      "₹6,00,000"
//       maturity     "Maturity value" = round(future value)
//       gains        "Est. gains" = round(future value - monthly * months)
//     All 0 when monthly <= 0 or months <= 0.
//
//   marginCalc
//     inputs: cost (400), sell (550)
//     values / display:
//       profit       "Profit per unit" = sell - cost           "₹150"
//       margin       "Margin" = profit / sell * 100 (0 when sell <= 0)  "27.3%"
//       markup       "Markup" = profit / cost * 100 (0 when cost <= 0)  "37.5%"
//     Percent texts have one decimal and "%".
//
//   discountCalc
//     inputs: mrp (999), pct (20; clamped to 0..100)
//     values / display:
//       salePrice    mrp * (1 - pct / 100)                     "₹799.20"
//       save         "You save" = mrp - salePrice              "₹199.80"
//
//   breakevenCalc
//     inputs: fixed (50000, per month), price (500), cost (300) per unit
//     values / display:
//       contribution price - cost                              "₹200"
//       units        "Breakeven units" = ceil(fixed / contribution)
//                    display "250 units/mo" (Indian grouping); when the
//                    contribution is not positive, values.units is 0 and
//                    display.units is "—".
//
// Example: brisko call emiCalc '[{}]' gives
//   {"values":{"emi":10379,"totalPayable":622751,"interest":122751},
//    "display":{"emi":"₹10,379","totalPayable":"₹6,22,751","interest":"₹1,22,751"}}
// ---------------------------------------------------------------------------
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace brisko {

// ---- The bill -------------------------------------------------------------

enum class DiscountKind { Flat, Percent };
enum class GstMode { Exclusive, Inclusive };
enum class GstSplit { Intra, Inter };

DiscountKind discountKindOf(std::string_view kind);  // "pct" -> Percent, else Flat
GstMode gstModeOf(std::string_view mode);            // "incl" -> Inclusive, else Exclusive
GstSplit gstSplitOf(std::string_view split);         // "inter" -> Inter, else Intra

struct CalcGst {
  double taxable = 0, tax = 0, cgst = 0, sgst = 0, igst = 0, total = 0;
};

struct CalcBill {
  double subtotal = 0, discount = 0, taxable = 0, tax = 0, cgst = 0, sgst = 0, igst = 0, total = 0;
};

// The discount on `subtotal`, never above it: percent (capped at 100 %) or a
// flat amount. A value that is not a positive number gives 0.
double calcDiscount(double subtotal, DiscountKind kind, double value);

// GST on `amount` (never below 0) at `rate` percent. A rate that is not
// positive gives no tax: taxable = total = the amount.
CalcGst calcGst(double amount, double rate, GstMode mode, GstSplit split);

struct CalcBillInput {
  double subtotal = 0;
  DiscountKind discountKind = DiscountKind::Flat;
  double discountValue = 0;
  double gstRate = 0;
  GstMode gstMode = GstMode::Exclusive;
  GstSplit gstSplit = GstSplit::Intra;
};
// Subtotal, then the discount, then GST on what is left.
CalcBill calcBill(const CalcBillInput& in);
// Reads the record the screen sends (keys as in the operation above).
CalcBillInput calcBillInput(const Json& record);

// r(received - total): positive is change to hand back, negative is still to pay.
double changeDue(double received, double total);
// r(qty * rate).
double lineAmount(double qty, double rate);

// The pad's display text for the typed text (see calcDisplay above).
std::string calcDisplay(std::string_view typed);

Json toJson(const CalcGst& g);
Json toJson(const CalcBill& b);

// ---- The small calculators -------------------------------------------------
// Each takes the inputs object (absent keys take the start values) and
// returns {"values": {...}, "display": {...}} with the keys listed above.

Json jewelleryEstimate(const Json& inputs);
Json emiCalc(const Json& inputs);
Json sipCalc(const Json& inputs);
Json marginCalc(const Json& inputs);
Json discountCalc(const Json& inputs);
Json breakevenCalc(const Json& inputs);

}  // namespace brisko
