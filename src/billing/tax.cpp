#include "billing/tax.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "billing/prefetch.hpp"
#include "core/money.hpp"
#include "core/record_read.hpp"

namespace brisko {

namespace {

using detail::finiteOr0;
using detail::keyIs;
using detail::membersOf;
using detail::numberOr0;

struct LineFields {
  double qty = 0, rate = 0, discount = 0, gstRate = 0, cessRate = 0;
};

// One walk over the line's members; the key's length picks the one name it
// can be, so most keys cost a single compare.
LineFields readLine(const Json& line) {
  LineFields f;
  const auto* m = membersOf(line);
  if (!m) return f;
  for (const auto& [key, value] : *m) {
    switch (key.size()) {
      case 3:
        if (keyIs(key, "qty")) f.qty = numberOr0(value);
        break;
      case 4:
        if (keyIs(key, "rate")) f.rate = numberOr0(value);
        break;
      case 7:
        if (keyIs(key, "gstRate")) f.gstRate = numberOr0(value);
        break;
      case 8:
        if (keyIs(key, "discount")) f.discount = numberOr0(value);
        else if (keyIs(key, "cessRate")) f.cessRate = numberOr0(value);
        break;
      default: break;
    }
  }
  return f;
}

// A charge counts only when it is a finite amount above 0.
double charge(const Json& v) {
  const double x = numberOr0(v);
  return x > 0 ? round2(x) : 0;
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

LineTotals lineTotals(const Json& line, TaxType taxType) { return totalsOf(readLine(line), taxType); }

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

namespace {

// The invoice's totals. With kLoadLines the lines are asked for from memory a
// little ahead of their turn; a caller that loaded them already passes false.
template <bool kLoadLines>
InvoiceTotals totalInvoice(const Json& invoice, bool withLines) {
  InvoiceTotals out;
  const Json* items = nullptr;
  TaxType taxType = TaxType::CgstSgst;
  double charges = 0;
  bool roundOff = false;
  if (const auto* m = membersOf(invoice)) {
    for (const auto& [key, value] : *m) {
      switch (key.size()) {
        case 5:
          if (keyIs(key, "items")) items = &value;
          break;
        case 7:
          if (keyIs(key, "taxType")) taxType = taxTypeOf(&value);
          break;
        case 8:
          if (keyIs(key, "shipping")) charges += charge(value);
          else if (keyIs(key, "roundOff")) roundOff = value.is_boolean() && value.template get<bool>();
          break;
        case 9:
          if (keyIs(key, "packaging")) charges += charge(value);
          break;
        case 12:
          if (keyIs(key, "otherCharges")) charges += charge(value);
          break;
        default: break;
      }
    }
  }
  double taxable = 0, cgst = 0, sgst = 0, igst = 0, cess = 0, discount = 0, total = 0;
  if (items && items->is_array()) {
    const Json::array_t& lines = items->get_ref<const Json::array_t&>();
    const size_t n = lines.size();
    if (withLines) out.lines.reserve(n);
    if constexpr (kLoadLines) {
      if (n > 0) detail::prefetchRecord(lines[0], 0);
      if (n > 1) detail::prefetchRecord(lines[1], 0);
      if (n > 0) detail::prefetchRecord(lines[0], 1);
    }
    for (size_t i = 0; i < n; ++i) {
      if constexpr (kLoadLines) {
        // Lines live scattered on the heap; ask for the next ones while this one is added up.
        if (i + 2 < n) detail::prefetchRecord(lines[i + 2], 0);
        if (i + 1 < n) detail::prefetchRecord(lines[i + 1], 1);
      }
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

}  // namespace

InvoiceTotals invoiceTotals(const Json& invoice, bool withLines) { return totalInvoice<true>(invoice, withLines); }

// A register is tens of thousands of invoices, each a chain of separate heap
// blocks: the record, its member list, the members, the items array, its
// elements, each line's member list and members. Following that chain one
// load at a time leaves the processor waiting on memory for most of the
// loop, so each step moves the invoices ahead of it one link further down
// their chains (stage s works on the invoice kAhead[s] places ahead): when an
// invoice's turn comes, all of it is in cache, and the trips to memory of
// many invoices overlap.
std::vector<InvoiceTotals> invoiceTotalsAll(const Records& invoices, bool withLines) {
  std::vector<InvoiceTotals> out;
  const ptrdiff_t n = static_cast<ptrdiff_t>(invoices.size());
  out.reserve(invoices.size());
  constexpr ptrdiff_t kAhead[] = {7, 6, 5, 4, 3, 2, 1};
  constexpr ptrdiff_t kRing = 16;  // holds the items found by stage 3 until stage 6 is done
  static_assert(kAhead[3] - kAhead[6] < kRing);
  const Json::array_t* itemsRing[kRing] = {};
  auto record = [&](ptrdiff_t k) -> const Json* { return k >= 0 && k < n ? invoices[k].get() : nullptr; };
  auto itemsAt = [&](ptrdiff_t k) -> const Json::array_t* { return k >= 0 && k < n ? itemsRing[k % kRing] : nullptr; };
  for (ptrdiff_t i = -kAhead[0]; i < n; ++i) {
    if (const Json* r = record(i + kAhead[0])) __builtin_prefetch(r);
    if (const Json* r = record(i + kAhead[1])) detail::prefetchRecord(*r, 0);
    if (const Json* r = record(i + kAhead[2])) detail::prefetchRecord(*r, 1);
    if (const ptrdiff_t k = i + kAhead[3]; k >= 0 && k < n) {
      const Json* r = record(k);
      const Json* v = r ? detail::memberNamed(*r, "items") : nullptr;
      const Json::array_t* a = v && v->is_array() ? &v->get_ref<const Json::array_t&>() : nullptr;
      itemsRing[k % kRing] = a;
      if (a) __builtin_prefetch(a);
    }
    if (const Json::array_t* a = itemsAt(i + kAhead[4])) {
      const char* p = reinterpret_cast<const char*>(a->data());
      const char* end = reinterpret_cast<const char*>(a->data() + a->size());
      for (; p < end; p += 64) __builtin_prefetch(p);
    }
    if (const Json::array_t* a = itemsAt(i + kAhead[5]))
      for (const Json& line : *a) detail::prefetchRecord(line, 0);
    if (const Json::array_t* a = itemsAt(i + kAhead[6]))
      for (const Json& line : *a) detail::prefetchRecord(line, 1);
    if (i >= 0) {
      const Json* r = record(i);
      out.push_back(r ? totalInvoice<false>(*r, withLines) : InvoiceTotals{});
    }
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
  return finiteOr0(amount) * rate / (100 + rate);
}

double counterSaleTax(const Json& lines, double amount) {
  if (!lines.is_array()) return 0;
  amount = finiteOr0(amount);
  struct Line {
    double listAmount, gst;
  };
  std::vector<Line> read;
  read.reserve(lines.size());
  double listSum = 0;
  for (const Json& line : lines) {
    const double listAmount = finiteOr0(finiteOr0(numberField(line, "qty")) * finiteOr0(numberField(line, "price")));
    read.push_back({listAmount, finiteOr0(numberField(line, "gst"))});
    listSum += listAmount;
  }
  if (!(listSum > 0)) return 0;
  double tax = 0;
  for (const Line& l : read) tax += inclusiveTax(l.listAmount * amount / listSum, l.gst);
  return round2(tax);
}

double saleTax(const Json& sale, const InvoiceIndex& invoices) {
  const Json* tax = field(sale, "tax");
  if (tax && tax->is_number()) return finiteOr0(tax->get<double>());
  const Json* invoiceId = field(sale, "invoiceId");
  if (invoiceId && invoiceId->is_string()) {
    auto it = invoices.find(invoiceId->get_ref<const std::string&>());
    if (it != invoices.end()) return invoiceTax(*it->second);
  }
  return 0;
}

double saleNet(const Json& sale, const InvoiceIndex& invoices) {
  return round2(finiteOr0(numberField(sale, "amount")) - saleTax(sale, invoices));
}

double saleProfit(const Json& sale, const InvoiceIndex& invoices) {
  return round2(saleNet(sale, invoices) - finiteOr0(numberField(sale, "cost")));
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
