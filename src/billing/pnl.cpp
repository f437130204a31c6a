#include "billing/pnl.hpp"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "billing/gstin.hpp"
#include "billing/prefetch.hpp"
#include "core/dates.hpp"
#include "core/money.hpp"
#include "core/record_read.hpp"
#include "core/state.hpp"

namespace brisko {

namespace {

using detail::finiteOr0;
using detail::keyIs;
using detail::numberOr0;

std::string_view dateOf(const Json* v) {
  if (!v || !v->is_string()) return {};
  std::string_view d = v->get_ref<const std::string&>();
  return d.substr(0, 10);  // the calendar date of an instant
}

// The figures of a sale, read in one walk over its members.
struct SaleFields {
  double amount = 0, cost = 0;
  const Json* tax = nullptr;
  const Json* invoiceId = nullptr;
};

SaleFields readSale(const Json& sale) {
  SaleFields f;
  if (!sale.is_object()) return f;
  for (const auto& [key, value] : sale.get_ref<const Json::object_t&>()) {
    switch (key.size()) {
      case 3:
        if (keyIs(key, "tax")) f.tax = &value;
        break;
      case 4:
        if (keyIs(key, "cost")) f.cost = numberOr0(value);
        break;
      case 6:
        if (keyIs(key, "amount")) f.amount = numberOr0(value);
        break;
      case 9:
        if (keyIs(key, "invoiceId")) f.invoiceId = &value;
        break;
      default: break;
    }
  }
  return f;
}

// The tax of a sale from its fields; `index` is asked for (and built) only
// when a sale without its own tax points at an invoice.
template <class GetIndex>
double taxOf(const SaleFields& f, GetIndex&& index) {
  if (f.tax && f.tax->is_number()) return finiteOr0(f.tax->get<double>());
  if (f.invoiceId && f.invoiceId->is_string()) {
    const InvoiceIndex& invoices = index();
    auto it = invoices.find(f.invoiceId->get_ref<const std::string&>());
    if (it != invoices.end()) return invoiceTax(*it->second);
  }
  return 0;
}

void addSaleFields(Pnl& p, const SaleFields& f, double tax) {
  p.revenue += f.amount - tax;
  p.gst += tax;
  p.cost += f.cost;
  p.bills += 1;
}

std::string_view textId(const Json* v) {
  return v && v->is_string() ? std::string_view(v->get_ref<const std::string&>()) : std::string_view();
}

template <class Pred>
Pnl pnlOver(const State& state, Pred&& passes) {
  Pnl p;
  // The sales in range, in list order. A sale whose tax must come from its
  // invoice keeps the invoice id until the invoices are read, then all are
  // added in order, so the sums match a plain loop to the last bit.
  struct InRange {
    double amount, cost, tax;
    std::string_view invoiceId;  // set while the tax is still to be found
  };
  std::vector<InRange> inRange;
  struct Wanted {
    const Json* invoice = nullptr;
    double tax = 0;
    bool taxed = false;
  };
  std::unordered_map<std::string_view, Wanted> wanted;

  auto inPeriod = [&passes](const Json* date) { return passes(dateOf(date)); };
  const Records& sales = *state.list("sales");
  const std::vector<size_t> salesInRange = detail::positionsWhere(sales, "date", inPeriod);
  inRange.reserve(salesInRange.size());
  detail::forEachAt(sales, salesInRange, [&](const Json& sale) {
    const SaleFields f = readSale(sale);
    if (f.tax && f.tax->is_number()) {
      inRange.push_back({f.amount, f.cost, finiteOr0(f.tax->get<double>()), {}});
    } else if (const std::string_view id = textId(f.invoiceId); !id.empty()) {
      inRange.push_back({f.amount, f.cost, 0, id});
      wanted.try_emplace(id);
    } else {
      inRange.push_back({f.amount, f.cost, 0, {}});
    }
  });
  if (!wanted.empty()) {
    // One pass over the invoices finds those asked for; of two with one id
    // the later wins, as in the invoice index.
    const Records& invoices = *state.list("invoices");
    for (size_t i = 0; i < invoices.size(); ++i) {
      detail::prefetchAhead(invoices, i);
      if (!invoices[i]) continue;
      const std::string_view id = textId(detail::memberNamed(*invoices[i], "id"));
      if (id.empty()) continue;
      auto it = wanted.find(id);
      if (it != wanted.end()) it->second.invoice = invoices[i].get();
    }
  }
  for (const InRange& s : inRange) {
    double tax = s.tax;
    if (!s.invoiceId.empty()) {
      Wanted& w = wanted[s.invoiceId];
      if (!w.taxed) {
        w.tax = w.invoice ? invoiceTax(*w.invoice) : 0;
        w.taxed = true;
      }
      tax = w.tax;
    }
    p.revenue += s.amount - tax;
    p.gst += tax;
    p.cost += s.cost;
    p.bills += 1;
  }

  for (const RecordPtr& note : *state.list("creditNotes"))
    if (note && passes(dateOf(field(*note, "date")))) pnlAddNote(p, *note);
  const Records& expenses = *state.list("expenses");
  detail::forEachAt(expenses, detail::positionsWhere(expenses, "date", inPeriod),
                    [&](const Json& expense) { pnlAddExpense(p, expense); });
  return finishPnl(p);
}

}  // namespace

void pnlAddSale(Pnl& p, const Json& sale, const InvoiceIndex& invoices) {
  const SaleFields f = readSale(sale);
  addSaleFields(p, f, taxOf(f, [&]() -> const InvoiceIndex& { return invoices; }));
}

void pnlAddNote(Pnl& p, const Json& note) {
  const double net = noteNet(note);
  // The note's total is itemsTotal of its items; a note saved without one
  // gets it worked out again rather than counting its whole value as tax.
  const Json* totalField = field(note, "total");
  const double t = totalField ? jsNumber(*totalField) : NAN;
  const double total = std::isfinite(t) ? t : itemsTotal(note.value("items", Json()), taxTypeOf(field(note, "taxType")));
  p.revenue -= net;
  p.gst -= total - net;
  p.cost -= finiteOr0(numberField(note, "cost"));
}

void pnlAddExpense(Pnl& p, const Json& expense) {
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
