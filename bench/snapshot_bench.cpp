// Writing and reading the business snapshot of a five-year distributor, as
// records and, for comparison in the same run, as the general JSON
// library's values (how the business was held before records had a type of
// their own).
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

const std::string& snapshotText() {
  static const std::string text = businessSnapshot(business());
  return text;
}

// The business read back from its snapshot text: the memory layout a user's
// business has after unlock, when the next save writes it.
const State& parsedBusiness() {
  static const State s = initialState().with(readBusinessSnapshot(snapshotText()).value());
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

// Baseline: the same text written from the general library's values.
void SnapshotWriteGeneralValues(benchmark::State& st) {
  const Json general = parseJson(snapshotText()).value();
  std::string out;
  writeJson(out, general);
  for (auto _ : st) {
    out.clear();
    writeJson(out, general);
    benchmark::DoNotOptimize(out.data());
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * out.size()));
}
BENCHMARK(SnapshotWriteGeneralValues)->Unit(benchmark::kMillisecond)->MinTime(2);

void SnapshotParse(benchmark::State& st) {
  const std::string& text = snapshotText();
  size_t bytes = 0;
  for (auto _ : st) {
    auto fields = readBusinessSnapshot(text);
    benchmark::DoNotOptimize(fields.value().data());
    // Freeing the previous business is not part of reading this one.
    st.PauseTiming();
    bytes = 0;
    for (const auto& [name, f] : fields.value()) {
      bytes += f.value.bytes();
      if (f.list)
        for (const RecordPtr& r : *f.list) bytes += r.bytes() + sizeof(RecordPtr);
    }
    fields.value().clear();
    st.ResumeTiming();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * text.size()));
  // The records' own memory (blocks and list slots) for each byte of text.
  st.counters["bytes_per_text_byte"] = static_cast<double>(bytes) / static_cast<double>(text.size());
}
BENCHMARK(SnapshotParse)->Unit(benchmark::kMillisecond)->MinTime(2);

// Baseline: the same reader building the general library's values.
void SnapshotParseGeneralValues(benchmark::State& st) {
  const std::string& text = snapshotText();
  for (auto _ : st) {
    auto parsed = parseJson(text);
    benchmark::DoNotOptimize(parsed.value());
    st.PauseTiming();
    parsed = Json(nullptr);
    st.ResumeTiming();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * text.size()));
}
BENCHMARK(SnapshotParseGeneralValues)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace brisko::bench
