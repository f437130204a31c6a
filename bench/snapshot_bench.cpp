// Writing and reading the business snapshot of a five-year distributor.
#include <benchmark/benchmark.h>

#include "bench_args.hpp"
#include "core/state.hpp"
#include "generator.hpp"

namespace brisko::bench {
namespace {

const State& business() {
  static const State s = generateBusiness(42, benchScale());
  return s;
}

void SnapshotWrite(benchmark::State& st) {
  const State& s = business();
  std::string out;
  for (auto _ : st) {
    out.clear();
    appendBusinessSnapshot(out, s);
    benchmark::DoNotOptimize(out.data());
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * out.size()));
  st.counters["MB"] = static_cast<double>(out.size()) / 1e6;
}
BENCHMARK(SnapshotWrite)->Unit(benchmark::kMillisecond)->MinTime(2);

void SnapshotParse(benchmark::State& st) {
  const std::string text = businessSnapshot(business());
  for (auto _ : st) {
    auto parsed = parseJson(text);
    FieldChanges fields = loadBusinessFields(std::move(parsed).value());
    benchmark::DoNotOptimize(fields.data());
    // Freeing the previous business is not part of reading this one.
    st.PauseTiming();
    fields.clear();
    st.ResumeTiming();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * text.size()));
}
BENCHMARK(SnapshotParse)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace brisko::bench
