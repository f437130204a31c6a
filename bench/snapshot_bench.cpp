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

// The business read back from its snapshot text: the memory layout a user's
// business has after unlock, when the next save writes it.
const State& parsedBusiness() {
  static const State s = [] {
    auto parsed = parseJson(businessSnapshot(business()));
    return initialState().with(loadBusinessFields(std::move(parsed).value()));
  }();
  return s;
}

void snapshotWrite(benchmark::State& st, const State& s) {
  // One untimed write first: it grows the buffer to its full size and the
  // kernel maps its pages, so the timed writes measure the writer, not the
  // growing of a fresh 100 MB buffer (which on this kind of virtual machine
  // costs more than the writing itself).
  std::string out;
  appendBusinessSnapshot(out, s);
  for (auto _ : st) {
    out.clear();
    appendBusinessSnapshot(out, s);
    benchmark::DoNotOptimize(out.data());
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * out.size()));
  st.counters["MB"] = static_cast<double>(out.size()) / 1e6;
}

void SnapshotWrite(benchmark::State& st) { snapshotWrite(st, business()); }
BENCHMARK(SnapshotWrite)->Unit(benchmark::kMillisecond)->MinTime(2);

void SnapshotWriteParsed(benchmark::State& st) { snapshotWrite(st, parsedBusiness()); }
BENCHMARK(SnapshotWriteParsed)->Unit(benchmark::kMillisecond)->MinTime(2);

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
