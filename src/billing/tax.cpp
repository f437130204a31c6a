#include "billing/tax.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/money.hpp"
#include "core/record_read.hpp"

namespace brisko {

namespace {

using detail::finiteOr0;
using detail::numberOr0;

// The member names read for every line and invoice of a register, interned
// once, so that finding a member compares numbers instead of texts.
struct TaxKeys {
  Key qty{"qty"}, rate{"rate"}, discount{"discount"}, gstRate{"gstRate"}, cessRate{"cessRate"};
  Key items{"items"}, taxType{"taxType"}, shipping{"shipping"}, packaging{"packaging"},
      otherCharges{"otherCharges"}, roundOff{"roundOff"};
  Key id{"id"};
};

const TaxKeys& taxKeys() {
  static const TaxKeys keys;
  return keys;
}

struct LineFields {
  double qty = 0, rate = 0, discount = 0, gstRate = 0, cessRate = 0;
};

// One walk over the line's members (none for a line that is not an object).
LineFields readLine(const Value& line, const TaxKeys& k) {
  LineFields f;
  for (const ValueMember m : line.items()) {
    const KeyId id = m.id();
    if (id == k.qty.id()) f.qty = numberOr0(m.value());
    else if (id == k.rate.id()) f.rate = numberOr0(m.value());
    else if (id == k.discount.id()) f.discount = numberOr0(m.value());
    else if (id == k.gstRate.id()) f.gstRate = numberOr0(m.value());
    else if (id == k.cessRate.id()) f.cessRate = numberOr0(m.value());
  }
  return f;
}

// A charge counts only when it is a finite amount above 0.
double charge(const Value& v) {
  const double x = numberOr0(v);
  return x > 0 ? round2(x) : 0;
}

std::string_view idOf(const Value& record) {
  const Value* id = record.find(taxKeys().id);
  return id && id->is_string() ? id->string() : std::string_view();
}

bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

TaxType taxTypeOf(std::string_view text) { return text == "igst" ? TaxType::Igst : TaxType::CgstSgst; }

TaxType taxTypeOf(const Value* value) {
  return value && value->is_string() ? taxTypeOf(value->string()) : TaxType::CgstSgst;
}

const char* taxTypeName(TaxType t) { return t == TaxType::Igst ? "igst" : "cgst-sgst"; }

namespace {

// Below this size (a hundred thousand crore) a figure that round2 gave back
// comes out of round2 again unchanged: its paise scaled back up land within
// a few hundredths of the whole number they came from, far from the half
// where rounding could tip. So the steps below that would round an already
// rounded figure, plus zero, skip the rounding and keep the same double.
constexpr double kRoundedIsStable = 1e12;

LineTotals totalsOf(const LineFields& f, TaxType taxType) {
  LineTotals t;
  // Every rounding below sits on one chain (gross, taxable, tax, total) that
  // is computed for every line of every invoice; the shortcuts each give the
  // very double the plain formula gives, for the common lines with no
  // discount, no cess or no GST.
  t.gross = round2(f.qty * f.rate);
  const double discount = std::clamp(f.discount, 0.0, std::fabs(t.gross));
  t.discount = discount == 0 ? 0.0 : round2(discount);  // round2 of a zero is 0
  t.taxable = t.discount == 0 && std::fabs(t.gross) < kRoundedIsStable ? t.gross : round2(t.gross - t.discount);
  if (f.gstRate != 0) {  // a zero rate gives a zero tax, which round2 leaves 0
    if (taxType == TaxType::Igst) {
      t.igst = round2(t.taxable * f.gstRate / 100);
    } else {
      // Each half is rounded on its own, as the halves are printed and filed.
      t.cgst = round2(t.taxable * f.gstRate / 200);
      t.sgst = t.cgst;
    }
  }
  if (f.cessRate != 0) t.cess = round2(t.taxable * f.cessRate / 100);
  const bool untaxed = t.cgst == 0 && t.igst == 0 && t.cess == 0;  // sgst is cgst
  t.total = untaxed && std::fabs(t.taxable) < kRoundedIsStable
                ? t.taxable
                : round2(t.taxable + t.cgst + t.sgst + t.igst + t.cess);
  return t;
}

}  // namespace

LineTotals lineTotals(const Value& line, TaxType taxType) { return totalsOf(readLine(line, taxKeys()), taxType); }

Json toJson(const LineTotals& t) {
  return Json{{"gross", t.gross}, {"discount", t.discount}, {"taxable", t.taxable}, {"cgst", t.cgst},
              {"sgst", t.sgst},   {"igst", t.igst},         {"cess", t.cess},       {"total", t.total}};
}

double itemsTotal(const Value& lines, TaxType taxType) {
  if (!lines.is_array()) return 0;
  double sum = 0;
  for (const Value& line : lines) sum += lineTotals(line, taxType).total;
  return round2(sum);
}

namespace {

InvoiceTotals totalInvoice(const Value& invoice, bool withLines, const TaxKeys& k) {
  InvoiceTotals out;
  const Value* items = nullptr;
  TaxType taxType = TaxType::CgstSgst;
  double charges = 0;  // added in the order the record holds them
  bool roundOff = false;
  for (const ValueMember m : invoice.items()) {
    const KeyId id = m.id();
    if (id == k.items.id()) items = &m.value();
    else if (id == k.taxType.id()) taxType = taxTypeOf(&m.value());
    else if (id == k.shipping.id() || id == k.packaging.id() || id == k.otherCharges.id()) charges += charge(m.value());
    else if (id == k.roundOff.id()) roundOff = m.value() == true;
  }
  double taxable = 0, cgst = 0, sgst = 0, igst = 0, cess = 0, discount = 0, total = 0;
  if (items && items->is_array()) {
    if (withLines) out.lines.reserve(items->size());
    for (const Value& line : *items) {
      const LineTotals t = totalsOf(readLine(line, k), taxType);
      taxable += t.taxable;
      cgst += t.cgst;
      sgst += t.sgst;
      igst += t.igst;
      cess += t.cess;
      discount += t.discount;
      total += t.total;
      if (withLines) out.lines.push_back(t);
    }
  }
  out.taxable = round2(taxable);
  out.cgst = round2(cgst);
  out.sgst = round2(sgst);
  out.igst = round2(igst);
  out.cess = round2(cess);
  out.discount = round2(discount);
  out.total = round2(total);
  out.charges = round2(charges);
  const double subtotal = round2(out.total + out.charges);
  out.roundOff = roundOff ? round2(jsRound(subtotal) - subtotal) : 0;
  out.grandTotal = round2(subtotal + out.roundOff);
  return out;
}

}  // namespace

InvoiceTotals invoiceTotals(const Value& invoice, bool withLines) {
  return totalInvoice(invoice, withLines, taxKeys());
}

// An invoice is one block (its lines inside it), so the loop asks for each
// whole block a few invoices ahead of its turn; the arithmetic of one
// invoice then overlaps the trips to memory of the next ones.
std::vector<InvoiceTotals> invoiceTotalsAll(const Records& invoices, bool withLines) {
  std::vector<InvoiceTotals> out;
  out.reserve(invoices.size());
  const TaxKeys& k = taxKeys();
  detail::forEachWhole(
      invoices.size(), [&](size_t i) -> const RecordPtr& { return invoices[i]; },
      [&](size_t, const RecordPtr& invoice) {
        out.push_back(invoice ? totalInvoice(*invoice, withLines, k) : InvoiceTotals{});
      });
  return out;
}

Json toJson(const InvoiceTotals& t) {
  Json lines = Json::array();
  for (const LineTotals& l : t.lines) lines.push_back(toJson(l));
  return Json{{"taxable", t.taxable},   {"cgst", t.cgst},         {"sgst", t.sgst},
              {"igst", t.igst},         {"cess", t.cess},         {"discount", t.discount},
              {"total", t.total},       {"charges", t.charges},   {"roundOff", t.roundOff},
              {"grandTotal", t.grandTotal}, {"lines", std::move(lines)}};
}

double invoiceTax(const Value& invoice) {
  const InvoiceTotals t = invoiceTotals(invoice, false);
  return round2(t.cgst + t.sgst + t.igst + t.cess);
}

InvoiceIndex indexInvoices(const Records& invoices) {
  InvoiceIndex index;
  index.reserve(invoices.size());
  for (const RecordPtr& inv : invoices) {
    if (!inv) continue;
    const std::string_view id = idOf(*inv);
    if (!id.empty()) index[id] = inv.get();
  }
  return index;
}

InvoiceIndex indexInvoices(const Value& invoices) {
  InvoiceIndex index;
  if (!invoices.is_array()) return index;
  index.reserve(invoices.size());
  for (const Value& inv : invoices) {
    const std::string_view id = idOf(inv);
    if (!id.empty()) index[id] = &inv;
  }
  return index;
}

Json indexInvoicesJson(const Json& invoices) {
  Json out = Json::object();
  if (!invoices.is_array()) return out;
  for (const Json& inv : invoices) {
    // The page's own invoices, handed back as it sent them.
    const Json* id = field(inv, "id");
    if (id && id->is_string() && !id->get_ref<const std::string&>().empty())
      out[id->get_ref<const std::string&>()] = inv;
  }
  return out;
}

double inclusiveTax(double amount, double rate) {
  if (!(rate > 0) || !std::isfinite(rate)) return 0;
  return finiteOr0(amount) * rate / (100 + rate);
}

double counterSaleTax(const Value& lines, double amount) {
  if (!lines.is_array()) return 0;
  amount = finiteOr0(amount);
  struct Line {
    double listAmount, gst;
  };
  std::vector<Line> read;
  read.reserve(lines.size());
  double listSum = 0;
  for (const Value& line : lines) {
    const double listAmount = finiteOr0(finiteOr0(numberField(line, "qty")) * finiteOr0(numberField(line, "price")));
    read.push_back({listAmount, finiteOr0(numberField(line, "gst"))});
    listSum += listAmount;
  }
  if (!(listSum > 0)) return 0;
  double tax = 0;
  for (const Line& l : read) tax += inclusiveTax(l.listAmount * amount / listSum, l.gst);
  return round2(tax);
}

double saleTax(const Value& sale, const InvoiceIndex& invoices) {
  const Value* tax = field(sale, "tax");
  if (tax && tax->is_number()) return finiteOr0(tax->number());
  const Value* invoiceId = field(sale, "invoiceId");
  if (invoiceId && invoiceId->is_string()) {
    auto it = invoices.find(invoiceId->string());
    if (it != invoices.end()) return invoiceTax(*it->second);
  }
  return 0;
}

double saleNet(const Value& sale, const InvoiceIndex& invoices) {
  return round2(finiteOr0(numberField(sale, "amount")) - saleTax(sale, invoices));
}

double saleProfit(const Value& sale, const InvoiceIndex& invoices) {
  return round2(saleNet(sale, invoices) - finiteOr0(numberField(sale, "cost")));
}

double noteNet(const Value& note) {
  const Value* items = field(note, "items");
  if (!items || !items->is_array()) return 0;
  const TaxType t = taxTypeOf(field(note, "taxType"));
  double sum = 0;
  for (const Value& item : *items) sum += lineTotals(item, t).taxable;
  return round2(sum);
}

bool isStockExpense(const Value& expense) {
  const Value* c = field(expense, "category");
  if (!c || !c->is_string()) return false;
  std::string_view s = c->string();
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  if (s.size() != 5) return false;
  for (size_t i = 0; i < 5; ++i)
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(s[i]))) != "stock"[i]) return false;
  return true;
}

std::string gstStatusOf(const Value& business) {
  const std::string s = textField(business, "gstStatus");
  if (s == "unregistered" || s == "composition" || s == "unsure") return s;
  return "registered";
}

bool showGstOnDocs(const Value& business) {
  const std::string s = gstStatusOf(business);
  return s == "registered" || s == "unsure";
}

}  // namespace brisko
