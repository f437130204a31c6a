/*
 * Works out a shop bill and a set of small money calculators from loosely typed input. A bill
 * record passes through calcBillInput into calcBill, which takes the discount through
 * calcDiscount, hands what is left to calcGst and copies the tax figures back. The bill steps
 * round as they go, so each step starts from the rounded figure before it. The small calculators
 * read their fields through input(), carry unrounded figures through the arithmetic and collect
 * number and text together in an Answer. No state is kept between calls.
 */
#include "billing/calculator.hpp"

#include <algorithm>
#include <cmath>

#include "core/money.hpp"

namespace brisko {

namespace {

// Half-typed fields and NaN must never reach a figure on the screen.
double finite(double x) { return std::isfinite(x) ? x : 0; }

double r(double x) { return roundPlain(x); }

// An input of a small calculator: absent or null takes the start value,
// anything else is read as Number() would read it, non-finite as 0.
double input(const Json& inputs, std::string_view key, double start) {
  const Json* v = field(inputs, key);
  if (!v || v->is_null()) return start;
  return finite(jsNumber(*v));
}

// Adds one figure to both halves of a small calculator's answer.
struct Answer {
  Json values = Json::object();
  Json display = Json::object();

  // Only the number is cleaned here. The text arrives ready made, so a caller that formats its own
  // must pass a finite figure to the formatter, as money() and percentText() do.
  void add(const char* key, double value, std::string text) {
    values[key] = finite(value);
    display[key] = std::move(text);
  }
  void money(const char* key, double value) { add(key, value, inr(finite(value))); }
  // Moves both halves out, so the Answer is spent afterwards. The && makes callers write
  // std::move(a).done(), which shows that at the call.
  Json done() && { return Json{{"values", std::move(values)}, {"display", std::move(display)}}; }
};

std::string percentText(double v) { return toFixed(finite(v), 1) + "%"; }

}  // namespace

DiscountKind discountKindOf(std::string_view kind) { return kind == "pct" ? DiscountKind::Percent : DiscountKind::Flat; }
GstMode gstModeOf(std::string_view mode) { return mode == "incl" ? GstMode::Inclusive : GstMode::Exclusive; }
GstSplit gstSplitOf(std::string_view split) { return split == "inter" ? GstSplit::Inter : GstSplit::Intra; }

double calcDiscount(double subtotal, DiscountKind kind, double value) {
  const double s = std::max(0.0, r(finite(subtotal)));
  const double v = std::max(0.0, finite(value));
  if (v <= 0) return 0;
  // The percentage is capped before it is applied and the result is capped again on return, which
  // is what limits a flat amount: 250 off a subtotal of 200 gives 200.
  const double discount = kind == DiscountKind::Percent ? s * std::min(100.0, v) / 100 : v;
  return r(std::min(s, discount));
}

CalcGst calcGst(double amount, double rate, GstMode mode, GstSplit split) {
  CalcGst g;
  const double n = std::max(0.0, r(finite(amount)));
  const double l = std::max(0.0, finite(rate));
  // Without a rate the split does not matter: cgst, sgst and igst keep their zero defaults.
  if (l <= 0) {
    g.taxable = n;
    g.total = n;
    return g;
  }
  if (mode == GstMode::Inclusive) {
    // The amount already holds the tax, so it is divided by 100 + rate: 118 at 18 percent holds
    // 118 * 18 / 118 = 18. The taxable part is then found by subtraction, so that the two add back
    // up to the amount.
    g.tax = r(n * l / (100 + l));
    g.taxable = r(n - g.tax);
  } else {
    g.tax = r(n * l / 100);
    g.taxable = n;
  }
  if (split == GstSplit::Inter) {
    g.igst = g.tax;
  } else {
    // The second half takes what the first left, so the halves always add up.
    g.cgst = r(g.tax / 2);
    g.sgst = r(g.tax - g.cgst);
  }
  g.total = r(g.taxable + g.tax);
  return g;
}

CalcBill calcBill(const CalcBillInput& in) {
  CalcBill b;
  b.subtotal = std::max(0.0, r(finite(in.subtotal)));
  b.discount = calcDiscount(b.subtotal, in.discountKind, in.discountValue);
  // The discount cannot exceed the subtotal, so this amount does not go below 0. With 1000, 10
  // percent off and 18 percent exclusive GST, 900 goes in and comes back as tax 162 and total
  // 1062. In inclusive mode the total stays 900 and the taxable part shrinks.
  const CalcGst g = calcGst(r(b.subtotal - b.discount), in.gstRate, in.gstMode, in.gstSplit);
  b.taxable = g.taxable;
  b.tax = g.tax;
  b.cgst = g.cgst;
  b.sgst = g.sgst;
  b.igst = g.igst;
  b.total = g.total;
  return b;
}

CalcBillInput calcBillInput(const Json& record) {
  CalcBillInput in;
  in.subtotal = finite(numberField(record, "subtotal"));
  in.discountKind = discountKindOf(textField(record, "discountKind"));
  in.discountValue = finite(numberField(record, "discountValue"));
  in.gstRate = finite(numberField(record, "gstRate"));
  in.gstMode = gstModeOf(textField(record, "gstMode"));
  in.gstSplit = gstSplitOf(textField(record, "gstSplit"));
  return in;
}

double changeDue(double received, double total) { return r(finite(received) - finite(total)); }

double lineAmount(double qty, double rate) { return r(finite(qty) * finite(rate)); }

std::string calcDisplay(std::string_view typed) {
  if (typed.empty()) return "0";
  if (typed.front() == '.') return "0" + std::string(typed);
  return groupIndianDigits(typed);
}

Json toJson(const CalcGst& g) {
  return Json{{"taxable", g.taxable}, {"tax", g.tax},   {"cgst", g.cgst},
              {"sgst", g.sgst},       {"igst", g.igst}, {"total", g.total}};
}

Json toJson(const CalcBill& b) {
  return Json{{"subtotal", b.subtotal}, {"discount", b.discount}, {"taxable", b.taxable}, {"tax", b.tax},
              {"cgst", b.cgst},         {"sgst", b.sgst},         {"igst", b.igst},       {"total", b.total}};
}

// ---- The small calculators ---------------------------------------------------

Json jewelleryEstimate(const Json& inputs) {
  auto in = [&](std::string_view key, double start) { return std::max(0.0, input(inputs, key, start)); };
  const double gross = in("grossWeight", 12.5);
  const double stone = in("stoneWeight", 0.5);
  const double rate = in("ratePerGram", 7200);
  const double makingPct = in("makingPct", 12);
  const double wastagePct = in("wastagePct", 2);
  const double stoneValue = in("stoneValue", 0);
  const double gstPct = in("gstPct", 3);
  const double oldGold = in("oldGold", 0);

  // A stone entered as heavier than the whole piece leaves no metal, not a negative value.
  const double net = std::max(0.0, gross - stone);
  const double metal = net * rate;
  // Wastage and making are both taken on the metal value alone, not on each other. The start
  // values give metal 86400, wastage 1728, making 10368, taxable 98496, GST 2954.88 and total
  // 101450.88.
  const double wastage = metal * wastagePct / 100;
  const double making = metal * makingPct / 100;
  const double taxable = metal + wastage + making + stoneValue;
  const double gst = taxable * gstPct / 100;
  const double total = taxable + gst;

  Answer a;
  a.add("netWeight", net, toFixed(finite(net), 3) + " g");
  a.money("metalValue", metal);
  a.money("wastage", wastage);
  a.money("making", making);
  a.money("stoneValue", stoneValue);
  a.money("taxable", taxable);
  a.money("gst", gst);
  a.money("total", total);
  a.money("oldGold", oldGold);
  // Old gold worth more than the total brings this to 0, while the oldGold figure above still
  // shows its full value.
  a.money("netPayable", std::max(0.0, total - oldGold));
  return std::move(a).done();
}

Json emiCalc(const Json& inputs) {
  const double loan = input(inputs, "loan", 500000);
  const double ratePct = input(inputs, "ratePct", 9);
  const double months = input(inputs, "months", 60);
  double emi = 0, totalPayable = 0, interest = 0;
  if (loan > 0 && months > 0) {
    // Yearly percent to a monthly fraction: 9 becomes 0.0075. Zero needs its own branch, because
    // the general formula would divide 0 by 0.
    const double m = ratePct / 1200;
    double exact;
    if (m == 0) {
      exact = loan / months;
    } else {
      const double grow = std::pow(1 + m, months);
      exact = loan * m * grow / (grow - 1);
    }
    // Totals come from the unrounded instalment, as a bank states them.
    emi = jsRound(exact);
    // Multiplying the rounded instalment would drift: 10379 * 60 is 622740, while the start values
    // give 622751.
    totalPayable = jsRound(exact * months);
    interest = jsRound(exact * months - loan);
  }
  Answer a;
  a.money("emi", emi);
  a.money("totalPayable", totalPayable);
  a.money("interest", interest);
  return std::move(a).done();
}

Json sipCalc(const Json& inputs) {
  const double monthly = input(inputs, "monthly", 5000);
  const double ratePct = input(inputs, "ratePct", 12);
  const double years = input(inputs, "years", 10);
  // Part years become whole months: 2.55 years is 30.6, so 31 instalments.
  const double rounded = jsRound(12 * years);
  const double months = rounded > 0 ? rounded : 0;
  double invested = 0, maturity = 0, gains = 0;
  if (monthly > 0 && months > 0) {
    // The zero rate is split off because the formula divides by m. For 1000 a month over 2 months
    // at 12 percent, m is 0.01 and the value is 2.01 * 1000 * 1.01 = 2030.1, so maturity is 2030
    // and gains 30.
    const double m = ratePct / 1200;
    // Each instalment is paid at the start of its month.
    const double value = m == 0 ? monthly * months : (std::pow(1 + m, months) - 1) / m * monthly * (1 + m);
    invested = jsRound(monthly * months);
    maturity = jsRound(value);
    gains = jsRound(value - monthly * months);
  }
  Answer a;
  a.add("months", months, groupIndianDigits(jsNumberText(months)));
  a.money("invested", invested);
  a.money("maturity", maturity);
  a.money("gains", gains);
  return std::move(a).done();
}

Json marginCalc(const Json& inputs) {
  const double cost = input(inputs, "cost", 400);
  const double sell = input(inputs, "sell", 550);
  const double profit = sell - cost;
  // The same profit is measured against the selling price here and against the cost below. Selling
  // under cost keeps the minus sign: cost 400 and sell 300 give a margin of -33.3%.
  const double margin = sell > 0 ? profit / sell * 100 : 0;
  const double markup = cost > 0 ? profit / cost * 100 : 0;
  Answer a;
  a.money("profit", profit);
  a.add("margin", margin, percentText(margin));
  a.add("markup", markup, percentText(markup));
  return std::move(a).done();
}

Json discountCalc(const Json& inputs) {
  const double mrp = input(inputs, "mrp", 999);
  // The clamp keeps the sale price from passing the MRP or changing sign.
  const double pct = std::clamp(input(inputs, "pct", 20), 0.0, 100.0);
  const double salePrice = mrp * (1 - pct / 100);
  Answer a;
  a.money("salePrice", salePrice);
  a.money("save", mrp - salePrice);
  return std::move(a).done();
}

Json breakevenCalc(const Json& inputs) {
  const double fixed = input(inputs, "fixed", 50000);
  const double price = input(inputs, "price", 500);
  const double cost = input(inputs, "cost", 300);
  const double contribution = price - cost;
  Answer a;
  a.money("contribution", contribution);
  if (contribution > 0) {
    // A part unit does not cover the costs, so the count goes up: 50100 / 200 = 250.5 gives 251.
    const double units = finite(std::ceil(fixed / contribution));
    // The largest double prints as 309 digits with %.0f, so the buffer holds any finite count.
    char buf[400];
    // Rounding up a small negative quotient gives negative zero, which would print as "-0". It
    // compares equal to 0 and is replaced by plain 0.
    std::snprintf(buf, sizeof buf, "%.0f", units == 0 ? 0.0 : units);
    a.add("units", units == 0 ? 0.0 : units, groupIndianDigits(buf) + " units/mo");
  } else {
    // With nothing earned per unit no quantity covers the fixed costs, so the text is a dash and
    // not a misleading zero.
    a.add("units", 0, "—");
  }
  return std::move(a).done();
}

}  // namespace brisko
