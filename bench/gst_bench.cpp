// The GSTR-1 return of one month of the generated five-year distributor
// (December 2025: about 830 invoices of 3-8 lines at scale 1), made from the
// stored records as the invoices register will hand them over, with the
// counter sales looked through (every generated sale has its invoice, so
// none is filed twice), and written out as the file's JSON text.
//
// Baseline measured in the same run: a plain JSON parse of a text of the
// same size (the return's own text), what any reading of such a file costs.
// Reported as the 50th and 95th percentile of 30 runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_args.hpp"
#include "bench_timing.hpp"
#include "billing/gst/gstr1.hpp"
#include "core/json.hpp"
#include "generator.hpp"

namespace brisko::bench {
namespace {

constexpr int kRuns = 30;


std::vector<const Value*> pointers(const List& list) {
  std::vector<const Value*> out;
  if (list)
    for (const RecordPtr& r : *list) out.push_back(r.get());
  return out;
}

void Gstr1OfAMonth(benchmark::State& st) {
  const State s = generateBusiness(42, benchScale());
  gst::Gstr1Input in;
  in.invoices = pointers(s.list("invoices"));
  in.creditNotes = pointers(s.list("creditNotes"));
  in.business = &s.value("business");
  in.month = "2025-12";
  in.withCounterSales = true;
  in.sales = pointers(s.list("sales"));
  in.products = pointers(s.list("products"));

  std::vector<double> gstr1, parse;
  size_t bytes = 0, b2b = 0, lineItems = 0;
  for (auto _ : st) {
    for (int i = 0; i < kRuns; ++i) {
      auto t0 = Clock::now();
      const gst::Gstr1Result r = gst::gstr1Json(in);
      const std::string text = toJsonText(r.json);
      gstr1.push_back(msSince(t0));
      bytes = text.size();
      b2b = r.counts.b2b;
      lineItems = r.lineItems;

      t0 = Clock::now();
      benchmark::DoNotOptimize(parseJson(text));
      parse.push_back(msSince(t0));
    }
  }
  st.counters["gstr1Json_p50_ms"] = percentile(gstr1, 0.5);
  st.counters["gstr1Json_p95_ms"] = percentile(gstr1, 0.95);
  st.counters["baseline_parse_p50_ms"] = percentile(parse, 0.5);
  st.counters["baseline_parse_p95_ms"] = percentile(parse, 0.95);
  st.counters["file_kb"] = static_cast<double>(bytes) / 1024;
  st.counters["b2b_invoices"] = static_cast<double>(b2b);
  st.counters["line_items"] = static_cast<double>(lineItems);
}
BENCHMARK(Gstr1OfAMonth)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brisko::bench
