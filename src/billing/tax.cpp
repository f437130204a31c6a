#include "billing/tax.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "billing/money.hpp"
#include "billing/prefetch.hpp"

namespace brisko {

namespace {

double finite(double x) { return std::isfinite(x) ? x : 0; }

// A field as Number() reads it, with NaN and the infinities as 0.
double num(const Json& v) { return finite(jsNumber(v)); }

bool keyIs(const std::string& key, const char* name, size_t len) {
  return key.size() == len && std::memcmp(key.data(), name, len) == 0;
}
#define KEY_IS(key, literal) keyIs(key, literal, sizeof(literal) - 1)

// The object's members, or none for anything that is not an object. Walking
// the members once is much cheaper than one find() per field on records
// with a dozen keys.
const Json::object_t* members(const Json& record) {
  return record.is_object() ? &record.get_ref<const Json::object_t&>() : nullptr;
}

struct LineFields {
  double qty = 0, rate = 0, discount = 0, gstRate = 0, cessRate = 0;
};

LineFields readLine(const Json& line) {
  LineFields f;
  const auto* m = members(line);
  if (!m) return f;
  for (const auto& [key, value] : *m) {
    if (KEY_IS(key, "qty")) f.qty = num(value);
    else if (KEY_IS(key, "rate")) f.rate = num(value);
    else if (KEY_IS(key, "discount")) f.discount = num(value);
    else if (KEY_IS(key, "gstRate")) f.gstRate = num(value);
    else if (KEY_IS(key, "cessRate")) f.cessRate = num(value);
  }
  return f;
}

// A charge counts only when it is a finite amount above 0.
double charge(const Json& v) {
  const double x = jsNumber(v);
  return std::isfinite(x) && x > 0 ? round2(x) : 0;
}

std::string_view idOf(const Json& record) {
  const Json* id = field(record, "id");
  return id && id->is_string() ? std::string_view(id->get_ref<const std::string&>()) : std::string_view();
}

bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

TaxType taxTypeOf(std::string_view text) { return text == "igst" ? TaxType::Igst : TaxType::CgstSgst; }

TaxType taxTypeOf(const Json* value) {
  return value && value->is_string() ? taxTypeOf(value->get_ref<const std::string&>()) : TaxType::CgstSgst;
}

const char* taxTypeName(TaxType t) { return t == TaxType::Igst ? "igst" : "cgst-sgst"; }

LineTotals lineTotals(const Json& line, TaxType taxType) {
  const LineFields f = readLine(line);
  LineTotals t;
  t.gross = round2(f.qty * f.rate);
  t.discount = round2(std::clamp(f.discount, 0.0, std::fabs(t.gross)));
  t.taxable = round2(t.gross - t.discount);
  if (taxType == TaxType::Igst) {
    t.igst = round2(t.taxable * f.gstRate / 100);
  } else {
    // Each half is rounded on its own, as the halves are printed and filed.
    t.cgst = round2(t.taxable * f.gstRate / 200);
    t.sgst = round2(t.taxable * f.gstRate / 200);
  }
  t.cess = round2(t.taxable * f.cessRate / 100);
  t.total = round2(t.taxable + t.cgst + t.sgst + t.igst + t.cess);
  return t;
}

Json toJson(const LineTotals& t) {
  return Json{{"gross", t.gross}, {"discount", t.discount}, {"taxable", t.taxable}, {"cgst", t.cgst},
              {"sgst", t.sgst},   {"igst", t.igst},         {"cess", t.cess},       {"total", t.total}};
}

double itemsTotal(const Json& lines, TaxType taxType) {
  if (!lines.is_array()) return 0;
  double sum = 0;
  for (const Json& line : lines) sum += lineTotals(line, taxType).total;
  return round2(sum);
}

InvoiceTotals invoiceTotals(const Json& invoice, bool withLines) {
  InvoiceTotals out;
  const Json* items = nullptr;
  TaxType taxType = TaxType::CgstSgst;
  double charges = 0;
  bool roundOff = false;
  if (const auto* m = members(invoice)) {
    for (const auto& [key, value] : *m) {
      if (KEY_IS(key, "items")) items = &value;
      else if (KEY_IS(key, "taxType")) taxType = taxTypeOf(&value);
      else if (KEY_IS(key, "shipping") || KEY_IS(key, "packaging") || KEY_IS(key, "otherCharges")) charges += charge(value);
      else if (KEY_IS(key, "roundOff")) roundOff = value.is_boolean() && value.get<bool>();
    }
  }
  double taxable = 0, cgst = 0, sgst = 0, igst = 0, cess = 0, discount = 0, total = 0;
  if (items && items->is_array()) {
    const Json::array_t& lines = items->get_ref<const Json::array_t&>();
    const size_t n = lines.size();
    if (withLines) out.lines.reserve(n);
    if (n > 0) detail::prefetchRecord(lines[0], 0);
    if (n > 1) detail::prefetchRecord(lines[1], 0);
    if (n > 0) detail::prefetchRecord(lines[0], 1);
    for (size_t i = 0; i < n; ++i) {
      // Lines live scattered on the heap; ask for the next ones while this one is added up.
      if (i + 2 < n) detail::prefetchRecord(lines[i + 2], 0);
      if (i + 1 < n) detail::prefetchRecord(lines[i + 1], 1);
      const LineTotals t = lineTotals(lines[i], taxType);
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

std::vector<InvoiceTotals> invoiceTotalsAll(const Records& invoices, bool withLines) {
  std::vector<InvoiceTotals> out;
  out.reserve(invoices.size());
  const size_t n = invoices.size();
  for (size_t i = 0; i < n; ++i) {
    detail::prefetchAhead(invoices, i);
    out.push_back(invoices[i] ? invoiceTotals(*invoices[i], withLines) : InvoiceTotals{});
  }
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

double invoiceTax(const Json& invoice) {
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

InvoiceIndex indexInvoices(const Json& invoices) {
  InvoiceIndex index;
  if (!invoices.is_array()) return index;
  index.reserve(invoices.size());
  for (const Json& inv : invoices) {
    const std::string_view id = idOf(inv);
    if (!id.empty()) index[id] = &inv;
  }
  return index;
}

Json indexInvoicesJson(const Json& invoices) {
  Json out = Json::object();
  if (!invoices.is_array()) return out;
  for (const Json& inv : invoices) {
    const std::string_view id = idOf(inv);
    if (!id.empty()) out[std::string(id)] = inv;
  }
  return out;
}

double inclusiveTax(double amount, double rate) {
  if (!(rate > 0) || !std::isfinite(rate)) return 0;
  return finite(amount) * rate / (100 + rate);
}

double counterSaleTax(const Json& lines, double amount) {
  if (!lines.is_array()) return 0;
  amount = finite(amount);
  struct Line {
    double listAmount, gst;
  };
  std::vector<Line> read;
  read.reserve(lines.size());
  double listSum = 0;
  for (const Json& line : lines) {
    const double listAmount = finite(finite(numberField(line, "qty")) * finite(numberField(line, "price")));
    read.push_back({listAmount, finite(numberField(line, "gst"))});
    listSum += listAmount;
  }
  if (!(listSum > 0)) return 0;
  double tax = 0;
  for (const Line& l : read) tax += inclusiveTax(l.listAmount * amount / listSum, l.gst);
  return round2(tax);
}

double saleTax(const Json& sale, const InvoiceIndex& invoices) {
  const Json* tax = field(sale, "tax");
  if (tax && tax->is_number()) return finite(tax->get<double>());
  const Json* invoiceId = field(sale, "invoiceId");
  if (invoiceId && invoiceId->is_string()) {
    auto it = invoices.find(invoiceId->get_ref<const std::string&>());
    if (it != invoices.end()) return invoiceTax(*it->second);
  }
  return 0;
}

double saleNet(const Json& sale, const InvoiceIndex& invoices) {
  return round2(finite(numberField(sale, "amount")) - saleTax(sale, invoices));
}

double saleProfit(const Json& sale, const InvoiceIndex& invoices) {
  return round2(saleNet(sale, invoices) - finite(numberField(sale, "cost")));
}

double noteNet(const Json& note) {
  const Json* items = field(note, "items");
  if (!items || !items->is_array()) return 0;
  const TaxType t = taxTypeOf(field(note, "taxType"));
  double sum = 0;
  for (const Json& item : *items) sum += lineTotals(item, t).taxable;
  return round2(sum);
}

bool isStockExpense(const Json& expense) {
  const Json* c = field(expense, "category");
  if (!c || !c->is_string()) return false;
  std::string_view s = c->get_ref<const std::string&>();
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  if (s.size() != 5) return false;
  for (size_t i = 0; i < 5; ++i)
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(s[i]))) != "stock"[i]) return false;
  return true;
}

std::string gstStatusOf(const Json& business) {
  const std::string s = textField(business, "gstStatus");
  if (s == "unregistered" || s == "composition" || s == "unsure") return s;
  return "registered";
}

bool showGstOnDocs(const Json& business) {
  const std::string s = gstStatusOf(business);
  return s == "registered" || s == "unsure";
}

}  // namespace brisko
