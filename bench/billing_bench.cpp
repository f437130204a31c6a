// Totalling a five-year invoice register and the profit and loss of a year.
// Targets: every invoice's totals in under 30 ms; a financial year's P&L in
// under 10 ms.
#include <benchmark/benchmark.h>

#include "bench_args.hpp"
#include "billing/pnl.hpp"
#include "billing/tax.hpp"
#include "core/state.hpp"
#include "generator.hpp"

namespace brisko::bench {
namespace {

const State& business() {
  static const State s = generateBusiness(42, benchScale());
  return s;
}

// The same business with the sales' own tax removed, so every sale's tax
// comes from its invoice (older data, imported invoice sales).
const State& businessWithoutSaleTax() {
  static const State s = [] {
    Records sales;
    for (const RecordPtr& sale : *business().list("sales")) {
      Json copy = *sale;
      copy.erase("tax");
      sales.push_back(makeRecord(std::move(copy)));
    }
    return business().with({{"sales", Field::of(makeList(std::move(sales)))}});
  }();
  return s;
}

void InvoiceTotalsRegister(benchmark::State& st) {
  const Records& invoices = *business().list("invoices");
  const bool withLines = st.range(0) != 0;
  for (auto _ : st) {
    double sum = 0;
    for (const RecordPtr& inv : invoices) sum += invoiceTotals(*inv, withLines).grandTotal;
    benchmark::DoNotOptimize(sum);
  }
  st.counters["invoices"] = static_cast<double>(invoices.size());
}
BENCHMARK(InvoiceTotalsRegister)->Arg(0)->Arg(1)->ArgName("withLines")->Unit(benchmark::kMillisecond);

void PnlFinancialYear(benchmark::State& st) {
  const State& s = st.range(0) ? businessWithoutSaleTax() : business();
  const DateRange fy{"2025-04-01", "2026-03-31"};
  for (auto _ : st) {
    Pnl p = pnl(s, fy);
    benchmark::DoNotOptimize(p);
  }
  st.counters["sales"] = static_cast<double>(s.list("sales")->size());
}
BENCHMARK(PnlFinancialYear)->Arg(0)->Arg(1)->ArgName("taxFromInvoice")->Unit(benchmark::kMillisecond);

void PnlAllYears(benchmark::State& st) {
  const State& s = business();
  for (auto _ : st) {
    Pnl p = pnl(s);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(PnlAllYears)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brisko::bench
