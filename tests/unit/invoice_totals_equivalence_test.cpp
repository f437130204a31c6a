// Line and invoice totals take shortcuts for speed (numbers read inline,
// roundings skipped where they cannot change anything, a register read far
// ahead of its turn). Each must give the very doubles the plain formula
// gives, so these tests compare against the formula written out in full on
// many generated lines, and the register loop against one call per invoice.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "billing/tax.hpp"
#include "core/money.hpp"

namespace brisko {
namespace {

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

// round2 with the library floor, as the page computes it.
double plainRound2(double x) {
  if (!std::isfinite(x)) return 0;
  const double y = (x + kNumberEpsilon) * 100;
  double m = y;
  if (std::isfinite(y) && y != 0) {
    const double f = std::floor(y);
    m = (y - f >= 0.5) ? f + 1 : f;
  }
  const double r = m / 100;
  if (!std::isfinite(r)) return x;
  return r == 0 ? 0.0 : r;
}

double plainNum(const Value& line, const char* key) {
  const Value* v = field(line, key);
  const double d = v ? jsNumber(*v) : 0;
  return std::isfinite(d) ? d : 0;
}

LineTotals plainLineTotals(const Value& line, TaxType type) {
  const double qty = plainNum(line, "qty"), rate = plainNum(line, "rate"), discount = plainNum(line, "discount");
  const double gstRate = plainNum(line, "gstRate"), cessRate = plainNum(line, "cessRate");
  LineTotals t;
  t.gross = plainRound2(qty * rate);
  t.discount = plainRound2(std::clamp(discount, 0.0, std::fabs(t.gross)));
  t.taxable = plainRound2(t.gross - t.discount);
  if (type == TaxType::Igst) {
    t.igst = plainRound2(t.taxable * gstRate / 100);
  } else {
    t.cgst = plainRound2(t.taxable * gstRate / 200);
    t.sgst = plainRound2(t.taxable * gstRate / 200);
  }
  t.cess = plainRound2(t.taxable * cessRate / 100);
  t.total = plainRound2(t.taxable + t.cgst + t.sgst + t.igst + t.cess);
  return t;
}

std::string sameLine(const LineTotals& a, const LineTotals& b) {
  const double x[] = {a.gross, a.discount, a.taxable, a.cgst, a.sgst, a.igst, a.cess, a.total};
  const double y[] = {b.gross, b.discount, b.taxable, b.cgst, b.sgst, b.igst, b.cess, b.total};
  const char* names[] = {"gross", "discount", "taxable", "cgst", "sgst", "igst", "cess", "total"};
  for (int i = 0; i < 8; ++i)
    if (bits(x[i]) != bits(y[i]))
      return std::string(names[i]) + " " + jsNumberText(x[i]) + " != " + jsNumberText(y[i]);
  return {};
}

// A figure in one of the forms a record is made from: a double, a whole
// number (signed or not, as the general library holds it), or text.
Json asStored(double x, std::mt19937_64& rng) {
  switch (rng() % 10) {
    case 0: return jsNumberText(x);  // typed text
    case 1:
      if (x == std::trunc(x) && std::fabs(x) < 1e15) return x < 0 ? Json(static_cast<int64_t>(x)) : Json(static_cast<uint64_t>(x));
      return x;
    default: return x;
  }
}

class Lines {
 public:
  explicit Lines(uint64_t seed) : rng_(seed) {}

  Json next() {
    const double qty = pick({whole(1, 50), whole(1, 50), decimals(0.001, 40, 1000), -whole(1, 5), 0.0});
    // Rates in paise; now and then amounts large enough to pass the point
    // where a rounded figure may no longer round to itself.
    const double rate = pick({decimals(0.01, 5000, 100), decimals(0.01, 5000, 100), decimals(1, 1e5, 1000),
                              decimals(1e9, 5e13, 100), decimals(0.001, 0.05, 1000)});
    const double gross = std::fabs(qty * rate);
    const double discount = pick({0.0, 0.0, 0.0, decimals(0, gross, 100), gross * 1.5, -5.0, gross});
    const double gst = pick({0.0, 5.0, 12.0, 18.0, 28.0, 0.25, 3.0, decimals(0, 40, 100)});
    const double cess = pick({0.0, 0.0, 0.0, 12.0, 1.0, decimals(0, 25, 100)});
    Json line = Json::object();
    line["name"] = "Item";
    line["qty"] = asStored(qty, rng_);
    line["rate"] = asStored(rate, rng_);
    if (rng_() % 4) line["discount"] = asStored(discount, rng_);
    line["gstRate"] = asStored(gst, rng_);
    if (cess != 0 || rng_() % 2) line["cessRate"] = asStored(cess, rng_);
    if (rng_() % 50 == 0) line["qty"] = "12abc";  // not a number: counts as 0
    if (rng_() % 50 == 0) line["rate"] = nullptr;
    if (rng_() % 50 == 0) line["gstRate"] = true;
    return line;
  }

  std::mt19937_64& rng() { return rng_; }

 private:
  double pick(std::initializer_list<double> options) { return options.begin()[rng_() % options.size()]; }
  double whole(int lo, int hi) { return static_cast<double>(lo + static_cast<int>(rng_() % (hi - lo + 1))); }
  double decimals(double lo, double hi, double per) {
    return std::round((lo + std::uniform_real_distribution<double>(0, 1)(rng_) * (hi - lo)) * per) / per;
  }
  std::mt19937_64 rng_;
};

TEST(LineTotalsShortcuts, EveryFigureIsTheDoubleThePlainFormulaGives) {
  Lines lines(7);
  int failures = 0;
  for (int i = 0; i < 300'000 && failures < 10; ++i) {
    const RecordPtr line = makeRecord(lines.next());
    for (TaxType type : {TaxType::CgstSgst, TaxType::Igst}) {
      const std::string diff = sameLine(lineTotals(*line, type), plainLineTotals(*line, type));
      if (!diff.empty()) {
        ++failures;
        ADD_FAILURE() << toJsonText(*line) << " " << taxTypeName(type) << ": " << diff;
      }
    }
  }
}

// The reason a rounded figure may skip a second rounding: below a hundred
// thousand crore, round2 of round2(x) is round2(x).
TEST(LineTotalsShortcuts, ARoundedFigureBelowTheLimitRoundsToItself) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 1'000'000; ++i) {
    const int64_t paise = static_cast<int64_t>(rng() % 100'000'000'000'000ULL) * (rng() % 2 ? 1 : -1);
    const double scale = std::ldexp(1.0, -static_cast<int>(rng() % 40));  // small amounts as often as large ones
    const double rounded = round2(static_cast<double>(paise) * scale / 100);
    ASSERT_LT(std::fabs(rounded), 1e12);
    ASSERT_EQ(bits(round2(rounded)), bits(rounded)) << rounded;
  }
}

InvoiceTotals plainInvoiceTotals(const Value& invoice) {
  InvoiceTotals out;
  const Value* items = field(invoice, "items");
  const TaxType type = taxTypeOf(field(invoice, "taxType"));
  double sums[7] = {};  // taxable, cgst, sgst, igst, cess, discount, total
  if (items && items->is_array())
    for (const Value& line : *items) {
      const LineTotals t = plainLineTotals(line, type);
      const double figures[7] = {t.taxable, t.cgst, t.sgst, t.igst, t.cess, t.discount, t.total};
      for (int k = 0; k < 7; ++k) sums[k] += figures[k];
      out.lines.push_back(t);
    }
  out.taxable = plainRound2(sums[0]);
  out.cgst = plainRound2(sums[1]);
  out.sgst = plainRound2(sums[2]);
  out.igst = plainRound2(sums[3]);
  out.cess = plainRound2(sums[4]);
  out.discount = plainRound2(sums[5]);
  out.total = plainRound2(sums[6]);
  double charges = 0;
  for (const char* key : {"shipping", "packaging", "otherCharges"}) {
    const Value* v = field(invoice, key);
    const double x = v ? jsNumber(*v) : 0;
    if (std::isfinite(x) && x > 0) charges += plainRound2(x);
  }
  out.charges = plainRound2(charges);
  const double subtotal = plainRound2(out.total + out.charges);
  const Value* roundOff = field(invoice, "roundOff");
  out.roundOff = roundOff && roundOff->is_boolean() && roundOff->get<bool>() ? plainRound2(jsRound(subtotal) - subtotal) : 0;
  out.grandTotal = plainRound2(subtotal + out.roundOff);
  return out;
}

std::string sameInvoice(const InvoiceTotals& a, const InvoiceTotals& b, bool withLines) {
  const double x[] = {a.taxable, a.cgst, a.sgst, a.igst, a.cess, a.discount, a.total, a.charges, a.roundOff, a.grandTotal};
  const double y[] = {b.taxable, b.cgst, b.sgst, b.igst, b.cess, b.discount, b.total, b.charges, b.roundOff, b.grandTotal};
  for (int i = 0; i < 10; ++i)
    if (bits(x[i]) != bits(y[i])) return "figure " + std::to_string(i) + ": " + jsNumberText(x[i]) + " != " + jsNumberText(y[i]);
  if (!withLines) return a.lines.empty() ? "" : "lines were filled in";
  if (a.lines.size() != b.lines.size()) return "line count";
  for (size_t i = 0; i < a.lines.size(); ++i)
    if (std::string d = sameLine(a.lines[i], b.lines[i]); !d.empty()) return "line " + std::to_string(i) + ": " + d;
  return {};
}

// A register with every kind of invoice a loop could trip on: null records,
// no items, items that are not a list, lines that are not objects, empty and
// long item lists, charges in every form.
Records mixedRegister(size_t n, Lines& lines) {
  auto& rng = lines.rng();
  Records out;
  for (size_t i = 0; i < n; ++i) {
    const uint64_t kind = rng() % 12;
    if (kind == 0) {
      out.push_back(nullptr);
      continue;
    }
    Json inv = Json::object();
    inv["id"] = "inv_" + std::to_string(i);
    inv["taxType"] = rng() % 3 == 0 ? "igst" : "cgst-sgst";
    if (kind == 1) {
      // no items at all
    } else if (kind == 2) {
      inv["items"] = rng() % 2 ? Json(nullptr) : Json("none");
    } else {
      Json items = Json::array();
      const size_t count = kind == 3 ? 0 : kind == 4 ? 25 : 1 + rng() % 8;
      for (size_t l = 0; l < count; ++l) items.push_back(rng() % 40 == 0 ? Json(42) : lines.next());
      inv["items"] = std::move(items);
    }
    if (rng() % 3 == 0) inv["shipping"] = asStored(std::round(std::uniform_real_distribution<double>(-50, 500)(rng) * 100) / 100, rng);
    if (rng() % 5 == 0) inv["packaging"] = "12.5";
    if (rng() % 7 == 0) inv["otherCharges"] = 99.999;
    if (rng() % 2 == 0) inv["roundOff"] = rng() % 4 ? Json(true) : Json("true");
    if (inv.contains("items") && rng() % 4 == 0) {
      // items placed after the other fields, as older records have them
      Json moved = inv["items"];
      inv.erase("items");
      inv["items"] = std::move(moved);
    }
    out.push_back(makeRecord(std::move(inv)));
  }
  return out;
}

TEST(InvoiceTotalsShortcuts, InvoicesAddUpAsThePlainFormulaDoes) {
  Lines lines(99);
  const Records invoices = mixedRegister(3000, lines);
  int failures = 0;
  for (const RecordPtr& inv : invoices) {
    if (!inv) continue;
    const std::string diff = sameInvoice(invoiceTotals(*inv, true), plainInvoiceTotals(*inv), true);
    if (!diff.empty() && ++failures <= 10) ADD_FAILURE() << toJsonText(*inv) << ": " << diff;
  }
}

TEST(InvoiceTotalsShortcuts, TheRegisterLoopGivesWhatOneCallPerInvoiceGives) {
  Lines lines(5);
  // Registers shorter than the loop's look-ahead as well as long ones.
  for (size_t n : {0, 1, 2, 3, 5, 7, 8, 9, 16, 17, 40, 1000}) {
    const Records invoices = mixedRegister(n, lines);
    for (bool withLines : {false, true}) {
      const std::vector<InvoiceTotals> all = invoiceTotalsAll(invoices, withLines);
      ASSERT_EQ(all.size(), n);
      for (size_t i = 0; i < n; ++i) {
        const InvoiceTotals one = invoices[i] ? invoiceTotals(*invoices[i], withLines) : InvoiceTotals{};
        const std::string diff = sameInvoice(all[i], one, withLines);
        ASSERT_TRUE(diff.empty()) << "register of " << n << ", invoice " << i << ": " << diff;
      }
    }
  }
}

}  // namespace
}  // namespace brisko
