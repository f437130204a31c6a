// Totalling a five-year invoice register and the profit and loss of a year.
// Targets: every invoice's totals in under 30 ms; a financial year's P&L in
// under 10 ms.
//
// Each loop runs on two memory layouts of one business: as generated (records
// built one by one, interleaved with the other lists) and as read back from
// its snapshot text, which is how a user's business sits in memory after
// unlock. The "Parsed" benchmarks are the second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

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
      Json copy = toJson(*sale);
      copy.erase("tax");
      sales.push_back(makeRecord(copy));
    }
    return business().with({{"sales", Field::of(makeList(std::move(sales)))}});
  }();
  return s;
}

// The business written to snapshot text and read back, as unlock does.
State roundTrip(const State& s) {
  auto fields = readBusinessSnapshot(businessSnapshot(s));
  return initialState().with(fields.value());
}

const State& parsedBusiness() {
  static const State s = roundTrip(business());
  return s;
}

const State& parsedBusinessWithoutSaleTax() {
  static const State s = roundTrip(businessWithoutSaleTax());
  return s;
}

void invoiceTotalsRegister(benchmark::State& st, const State& s) {
  const Records& invoices = *s.list("invoices");
  const bool withLines = st.range(0) != 0;
  for (auto _ : st) {
    auto totals = invoiceTotalsAll(invoices, withLines);
    benchmark::DoNotOptimize(totals.data());
  }
  st.counters["invoices"] = static_cast<double>(invoices.size());
}

void InvoiceTotalsRegister(benchmark::State& st) { invoiceTotalsRegister(st, business()); }
BENCHMARK(InvoiceTotalsRegister)->Arg(0)->Arg(1)->ArgName("withLines")->Unit(benchmark::kMillisecond);

void InvoiceTotalsRegisterParsed(benchmark::State& st) { invoiceTotalsRegister(st, parsedBusiness()); }
BENCHMARK(InvoiceTotalsRegisterParsed)->Arg(0)->Arg(1)->ArgName("withLines")->Unit(benchmark::kMillisecond);

// The arithmetic alone: the first 200 invoices of the parsed register, small
// enough to stay in cache, totalled again and again. Read against the
// register figures above, it tells the cost of computing from the cost of
// reaching the records.
void InvoiceTotalsInCache(benchmark::State& st) {
  const Records& all = *parsedBusiness().list("invoices");
  const Records some(all.begin(), all.begin() + static_cast<ptrdiff_t>(std::min<size_t>(200, all.size())));
  for (auto _ : st) {
    auto totals = invoiceTotalsAll(some, false);
    benchmark::DoNotOptimize(totals.data());
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(some.size()));
  st.counters["ns_per_invoice"] = benchmark::Counter(static_cast<double>(st.iterations() * some.size()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(InvoiceTotalsInCache);

// The same one invoice at a time, as a caller with its own loop does it.
void InvoiceTotalsOneByOne(benchmark::State& st) {
  const Records& invoices = *business().list("invoices");
  for (auto _ : st) {
    double sum = 0;
    for (const RecordPtr& inv : invoices) sum += invoiceTotals(*inv, false).grandTotal;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(InvoiceTotalsOneByOne)->Unit(benchmark::kMillisecond);

void pnlFinancialYear(benchmark::State& st, const State& s) {
  const DateRange fy{"2025-04-01", "2026-03-31"};
  for (auto _ : st) {
    Pnl p = pnl(s, fy);
    benchmark::DoNotOptimize(p);
  }
  st.counters["sales"] = static_cast<double>(s.list("sales")->size());
}

void PnlFinancialYear(benchmark::State& st) {
  pnlFinancialYear(st, st.range(0) ? businessWithoutSaleTax() : business());
}
BENCHMARK(PnlFinancialYear)->Arg(0)->Arg(1)->ArgName("taxFromInvoice")->Unit(benchmark::kMillisecond);

void PnlFinancialYearParsed(benchmark::State& st) {
  pnlFinancialYear(st, st.range(0) ? parsedBusinessWithoutSaleTax() : parsedBusiness());
}
BENCHMARK(PnlFinancialYearParsed)->Arg(0)->Arg(1)->ArgName("taxFromInvoice")->Unit(benchmark::kMillisecond);

void pnlAllYears(benchmark::State& st, const State& s) {
  for (auto _ : st) {
    Pnl p = pnl(s);
    benchmark::DoNotOptimize(p);
  }
}

void PnlAllYears(benchmark::State& st) { pnlAllYears(st, business()); }
BENCHMARK(PnlAllYears)->Unit(benchmark::kMillisecond);

void PnlAllYearsParsed(benchmark::State& st) { pnlAllYears(st, parsedBusiness()); }
BENCHMARK(PnlAllYearsParsed)->Unit(benchmark::kMillisecond);

// Both loops above wait on memory far more than they compute, so read their
// figures against this machine's cost of one dependent trip to memory (about
// 100 ns on ordinary desktop hardware; several times that in a virtual
// machine with nested paging).
void MemoryLatency(benchmark::State& st) {
  const size_t n = size_t{1} << 24;  // 128 MB of indices, far beyond any cache
  std::vector<size_t> next(n), order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::shuffle(order.begin(), order.end(), std::mt19937_64(1));
  for (size_t i = 0; i < n; ++i) next[order[i]] = order[(i + 1) % n];
  size_t p = 0;
  for (auto _ : st) {
    for (int i = 0; i < 1000; ++i) p = next[p];
  }
  benchmark::DoNotOptimize(p);
  st.SetItemsProcessed(st.iterations() * 1000);
  st.counters["ns_per_miss"] =
      benchmark::Counter(static_cast<double>(st.iterations()) * 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MemoryLatency);

}  // namespace
}  // namespace brisko::bench
