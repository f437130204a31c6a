#include "billing/pnl.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "billing/gstin.hpp"
#include "core/dates.hpp"
#include "core/money.hpp"
#include "core/record_read.hpp"
#include "core/state.hpp"

namespace brisko {

namespace {

using detail::finiteOr0;
using detail::numberOr0;

// The member names the P&L reads from every record, interned once.
struct PnlKeys {
  Key date{"date"}, amount{"amount"}, cost{"cost"}, tax{"tax"}, invoiceId{"invoiceId"}, id{"id"};
};

const PnlKeys& pnlKeys() {
  static const PnlKeys keys;
  return keys;
}

std::string_view textOf(const Value* v) { return v && v->is_string() ? v->string() : std::string_view(); }

// The calendar date of a date or an instant.
std::string_view dateOf(const Value* v) { return textOf(v).substr(0, 10); }

// The figures of a sale, read in one walk over its members.
struct SaleFields {
  double amount = 0, cost = 0;
  const Value* tax = nullptr;
  const Value* invoiceId = nullptr;
};

SaleFields readSale(const Value& sale, const PnlKeys& k) {
  SaleFields f;
  for (const ValueMember m : sale.items()) {
    const KeyId id = m.id();
    if (id == k.amount.id()) f.amount = numberOr0(m.value());
    else if (id == k.cost.id()) f.cost = numberOr0(m.value());
    else if (id == k.tax.id()) f.tax = &m.value();
    else if (id == k.invoiceId.id()) f.invoiceId = &m.value();
  }
  return f;
}

// A sale's own tax counts when it is a number, even 0.
bool hasOwnTax(const SaleFields& f) { return f.tax && f.tax->is_number(); }

void addSale(Pnl& p, double amount, double cost, double tax) {
  p.revenue += amount - tax;
  p.gst += tax;
  p.cost += cost;
  p.bills += 1;
}

// The taxes of the invoices that sales without a tax of their own point at,
// by invoice id; `at` is the invoice's place in the list (none when missing).
struct InvoiceTax {
  size_t at = SIZE_MAX;
  double tax = 0;
};
using InvoiceTaxes = std::unordered_map<std::string_view, InvoiceTax>;

// One pass over the invoices finds those asked for, reading only each one's
// front and id; of two with one id the later wins, as in the invoice index.
// Those found are then totalled in list order, each loaded whole ahead.
void taxInvoices(const Records& invoices, InvoiceTaxes& wanted, const PnlKeys& k) {
  detail::forEachWhere(
      invoices, k.id, [&](const Value* id) { return wanted.count(textOf(id)) != 0; },
      [&](size_t i, const Value& invoice) { wanted[textOf(invoice.find(k.id))].at = i; });
  std::vector<std::pair<size_t, InvoiceTax*>> found;
  for (auto& [id, w] : wanted)
    if (w.at != SIZE_MAX) found.emplace_back(w.at, &w);
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  detail::forEachWhole(
      found.size(), [&](size_t j) -> const RecordPtr& { return invoices[found[j].first]; },
      [&](size_t j, const RecordPtr& invoice) { found[j].second->tax = invoiceTax(*invoice); });
}

template <class Pred>
Pnl pnlOver(const State& state, Pred&& passes) {
  const PnlKeys& k = pnlKeys();
  auto inPeriod = [&passes](const Value* date) { return passes(dateOf(date)); };
  // The sales in range, in list order. A sale whose tax must come from its
  // invoice keeps the invoice id until the invoices are read, then all are
  // added in order, so the sums match a plain loop to the last bit.
  struct InRange {
    double amount, cost, tax;
    std::string_view invoiceId;  // set while the tax is still to be found
  };
  std::vector<InRange> inRange;
  InvoiceTaxes wanted;
  detail::forEachWhere(*state.list("sales"), k.date, inPeriod, [&](size_t, const Value& sale) {
    const SaleFields f = readSale(sale, k);
    if (hasOwnTax(f)) {
      inRange.push_back({f.amount, f.cost, finiteOr0(f.tax->number()), {}});
    } else if (const std::string_view id = textOf(f.invoiceId); !id.empty()) {
      inRange.push_back({f.amount, f.cost, 0, id});
      wanted.try_emplace(id);
    } else {
      inRange.push_back({f.amount, f.cost, 0, {}});
    }
  });
  if (!wanted.empty()) taxInvoices(*state.list("invoices"), wanted, k);

  Pnl p;
  for (const InRange& s : inRange)
    addSale(p, s.amount, s.cost, s.invoiceId.empty() ? s.tax : wanted.find(s.invoiceId)->second.tax);
  detail::forEachWhere(*state.list("creditNotes"), k.date, inPeriod,
                       [&](size_t, const Value& note) { pnlAddNote(p, note); });
  detail::forEachWhere(*state.list("expenses"), k.date, inPeriod,
                       [&](size_t, const Value& expense) { pnlAddExpense(p, expense); });
  return finishPnl(p);
}

}  // namespace

void pnlAddSale(Pnl& p, const Value& sale, const InvoiceIndex& invoices) {
  const SaleFields f = readSale(sale, pnlKeys());
  double tax = 0;
  if (hasOwnTax(f)) {
    tax = finiteOr0(f.tax->number());
  } else if (f.invoiceId && f.invoiceId->is_string()) {
    auto it = invoices.find(f.invoiceId->string());
    if (it != invoices.end()) tax = invoiceTax(*it->second);
  }
  addSale(p, f.amount, f.cost, tax);
}

void pnlAddNote(Pnl& p, const Value& note) {
  const double net = noteNet(note);
  // The note's total is itemsTotal of its items; a note saved without one
  // gets it worked out again rather than counting its whole value as tax.
  const Value* totalField = field(note, "total");
  const double t = totalField ? jsNumber(*totalField) : NAN;
  const Value* items = field(note, "items");
  const double total =
      std::isfinite(t) ? t : itemsTotal(items ? *items : Value::null(), taxTypeOf(field(note, "taxType")));
  p.revenue -= net;
  p.gst -= total - net;
  p.cost -= finiteOr0(numberField(note, "cost"));
}

void pnlAddExpense(Pnl& p, const Value& expense) {
  const double amount = finiteOr0(numberField(expense, "amount"));
  if (isStockExpense(expense)) {
    p.stockBought += amount;
  } else {
    p.expense += amount;
  }
}

Pnl finishPnl(Pnl p) {
  p.revenue = round2(p.revenue);
  p.gst = round2(p.gst);
  p.cost = round2(p.cost);
  p.expense = round2(p.expense);
  p.stockBought = round2(p.stockBought);
  p.profit = round2(p.revenue - p.cost - p.expense);
  return p;
}

Json toJson(const Pnl& p) {
  return Json{{"revenue", p.revenue}, {"gst", p.gst},         {"cost", p.cost},    {"expense", p.expense},
              {"stockBought", p.stockBought}, {"profit", p.profit}, {"bills", p.bills}};
}

bool DateRange::contains(std::string_view date) const {
  if (!from.empty() && date < std::string_view(from)) return false;
  if (!to.empty() && date > std::string_view(to)) return false;
  return true;
}

Pnl pnl(const State& state, const DateRange& range) {
  if (range.from.empty() && range.to.empty()) return pnlOver(state, [](std::string_view) { return true; });
  return pnlOver(state, [&range](std::string_view d) { return range.contains(d); });
}

Pnl pnlWhere(const State& state, const std::function<bool(std::string_view)>& passes) {
  return pnlOver(state, passes);
}

Result<DateRange> dateRangeOf(const Json& period) {
  DateRange r;
  if (period.is_null()) return r;
  if (!period.is_object()) return Error{"The period must be {\"from\", \"to\"} dates or {\"fy\": \"2025-26\"}."};
  if (const Json* fy = field(period, "fy"); fy && !fy->is_null()) {
    const std::string label = fy->is_string() ? fy->get<std::string>() : std::string();
    if (!financialYearRange(label, r.from, r.to))
      return Error{"The financial year must be written like 2025-26."};
    return r;
  }
  for (auto [key, out] : {std::pair{"from", &r.from}, std::pair{"to", &r.to}}) {
    const Json* v = field(period, key);
    if (!v || v->is_null() || (v->is_string() && v->get_ref<const std::string&>().empty())) continue;
    int y = 0, m = 0, d = 0;
    if (!v->is_string() || v->get_ref<const std::string&>().size() != 10 ||
        !parseISODate(v->get_ref<const std::string&>(), y, m, d))
      return Error{std::string("The \"") + key + "\" date must be written as YYYY-MM-DD."};
    *out = v->get<std::string>();
  }
  return r;
}

}  // namespace brisko
