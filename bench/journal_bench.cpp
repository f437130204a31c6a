// Recording change lists on every edit of the five-year distributor, and
// replaying a journal of them at unlock.
//
// Targets: recording an edit costs microseconds (at most a millisecond),
// whatever the size of the registers; replaying 1,000 entries adds little
// to an unlock. Each figure is shown beside a baseline measured in the same
// run: writing the changed record's JSON once (any journal entry costs at
// least that), and reading an entry's text back (replay costs at least that).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_args.hpp"
#include "core/journal/changes.hpp"
#include "core/state.hpp"
#include "generator.hpp"

namespace brisko::bench {
namespace {

const State& business() {
  static const State s = generateBusiness(42, benchScale());
  return s;
}

// A counter sale as the store makes it: a new sale first in the register,
// and the item it sold replaced by a copy with one less in stock and one
// more movement in its log. Every other record keeps its identity.
State counterSale(const State& s, size_t n) {
  const Records& products = *s.list("products");
  const size_t at = (n * 7919) % products.size();
  Json item = toJson(*products[at]);
  item["stock"] = item["stock"].get<double>() - 1;
  item["stockLog"].push_back({{"date", "2026-01-05"}, {"time", "11:30"}, {"delta", -1}, {"reason", "sale"}});
  Records nextProducts = products;
  nextProducts[at] = makeRecord(item);

  Json sale = {{"id", "sale_bench_" + std::to_string(n)},
               {"date", "2026-01-05"},
               {"time", "11:30"},
               {"customer", "Walk-in"},
               {"lines", Json::array({{{"productId", item["id"]},
                                       {"name", item["name"]},
                                       {"qty", 1},
                                       {"price", item["price"]},
                                       {"cost", item["cost"]},
                                       {"gst", item["gstRate"]}}})},
               {"qty", 1},
               {"amount", item["price"]},
               {"cost", item["cost"]},
               {"mode", "cash"}};
  Records nextSales;
  nextSales.reserve(s.list("sales")->size() + 1);
  nextSales.push_back(makeRecord(sale));
  nextSales.insert(nextSales.end(), s.list("sales")->begin(), s.list("sales")->end());
  return s.with({{"products", Field::of(makeList(std::move(nextProducts)))},
                 {"sales", Field::of(makeList(std::move(nextSales)))}});
}

double secondsOf(const std::function<void()>& work) {
  const auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Recording a counter sale, the recorder having seen the registers before
// (every edit after the first since unlock).
void RecordCounterSale(benchmark::State& st) {
  ChangeRecorder recorder;
  State s = business();
  size_t n = 0, changes = 0;
  {
    const State next = counterSale(s, n++);
    (void)recorder.record(s, next);
    s = next;
  }
  for (auto _ : st) {
    const State next = counterSale(s, n++);
    Json out;
    st.SetIterationTime(secondsOf([&] { out = recorder.record(s, next); }));
    changes = out.size();
    s = next;
  }
  st.counters["changes"] = static_cast<double>(changes);
  st.counters["sales"] = static_cast<double>(s.list("sales")->size());
}
BENCHMARK(RecordCounterSale)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Recording one edited invoice in the middle of the register.
void RecordInvoiceEdit(benchmark::State& st) {
  ChangeRecorder recorder;
  State s = business();
  const size_t middle = s.list("invoices")->size() / 2;
  auto edit = [&](const State& from, size_t n) {
    Records invoices = *from.list("invoices");
    Json invoice = toJson(*invoices[middle]);
    invoice["note"] = "edited " + std::to_string(n);
    invoices[middle] = makeRecord(invoice);
    return from.with({{"invoices", Field::of(makeList(std::move(invoices)))}});
  };
  size_t n = 0;
  {
    const State next = edit(s, n++);
    (void)recorder.record(s, next);
    s = next;
  }
  for (auto _ : st) {
    const State next = edit(s, n++);
    Json out;
    st.SetIterationTime(secondsOf([&] { out = recorder.record(s, next); }));
    benchmark::DoNotOptimize(out);
    s = next;
  }
}
BENCHMARK(RecordInvoiceEdit)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The first recording after unlock: the recorder reads the ids of the
// registers the edit touches once.
void RecordFirstEditAfterUnlock(benchmark::State& st) {
  const State next = counterSale(business(), 0);
  for (auto _ : st) {
    ChangeRecorder recorder;
    Json out = recorder.record(business(), next);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(RecordFirstEditAfterUnlock)->Unit(benchmark::kMillisecond);

// Reading the ids of every list at unlock instead, so that no edit has to.
void RememberAtUnlock(benchmark::State& st) {
  for (auto _ : st) {
    ChangeRecorder recorder;
    recorder.remember(business());
    benchmark::DoNotOptimize(&recorder);
  }
}
BENCHMARK(RememberAtUnlock)->Unit(benchmark::kMillisecond);

// Baseline: writing the new sale's JSON once.
void BaselineWriteChangedRecord(benchmark::State& st) {
  const State next = counterSale(business(), 0);
  const RecordPtr sale = (*next.list("sales"))[0];
  for (auto _ : st) {
    std::string text = toJsonText(*sale);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BaselineWriteChangedRecord)->Unit(benchmark::kMicrosecond);

// A journal of 1,000 counter sales, as the texts replay reads.
const std::vector<std::string>& journalTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    ChangeRecorder recorder;
    State s = business();
    for (size_t n = 0; n < 1000; ++n) {
      const State next = counterSale(s, n);
      out.push_back(toJsonText(recorder.record(s, next)));
      s = next;
    }
    return out;
  }();
  return texts;
}

void replayJournal(benchmark::State& st, ApplyMode mode) {
  std::vector<RecordPtr> entries;
  for (const std::string& text : journalTexts()) entries.push_back(parseRecord(text).value());
  std::vector<ChangeListToApply> batch;
  for (const RecordPtr& e : entries) batch.push_back({e.get(), mode});
  double total = 0;
  for (auto _ : st) {
    AppliedChangeLists out;
    const double seconds = secondsOf([&] { out = applyChangeLists(business(), batch); });
    total += seconds;
    st.SetIterationTime(seconds);
    benchmark::DoNotOptimize(out.fields.data());
    if (!out.refused.empty()) st.SkipWithError("an entry was refused");
  }
  st.counters["us_per_entry"] = total / static_cast<double>(st.iterations()) / 1000 * 1e6;
}

// Replaying 1,000 entries over the saved copy at unlock.
void ReplayJournal(benchmark::State& st) { replayJournal(st, ApplyMode::Abs); }
BENCHMARK(ReplayJournal)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same entries as another device's, merged.
void ReplayJournalMerging(benchmark::State& st) { replayJournal(st, ApplyMode::New); }
BENCHMARK(ReplayJournalMerging)->UseManualTime()->Unit(benchmark::kMillisecond);

// Baseline: reading the 1,000 entries' texts back, which replay does first.
void BaselineReadEntries(benchmark::State& st) {
  for (auto _ : st)
    for (const std::string& text : journalTexts()) {
      auto entry = parseRecord(text);
      benchmark::DoNotOptimize(entry);
    }
  st.counters["us_per_entry"] = benchmark::Counter(static_cast<double>(st.iterations()) * 1000,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BaselineReadEntries)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brisko::bench
