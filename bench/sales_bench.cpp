// Saving a counter sale on the generated five-year distributor, called as
// the bridge's core loop calls it: the page's JSON text parsed, the policy
// checked, the sale checked and saved with its tax, stock movement, party
// and activity-log entry in one state update. Reported as the 50th and 95th
// percentile of 400 calls. The journal entry the program writes beside each
// change is measured by journal_bench, not here.
//
// Baselines measured in the same run: round2 through the same registry
// (what any call costs the bridge at least), and the least state change a
// sale makes (one record put first in the sales register and one item
// replaced), without the sale's own rules.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_args.hpp"
#include "bench_timing.hpp"
#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "generator.hpp"

namespace brisko::bench {
namespace {

constexpr size_t kCalls = 400;

// The generated business open in a store, as the core loop holds it after unlock.
struct OpenBusiness {
  FixedClock clock{1767600000000};  // 2026-01-05
  SeededRandom random{42};
  ManualTimers timers;
  Store store{clock, random, timers};
  OpContext ctx{store};
  OpenBusiness() {
    const State generated = generateBusiness(42, benchScale());
    FieldChanges fields;
    for (const auto& [name, field] : generated.fields()) fields.emplace_back(name, field);
    fields.emplace_back("locked", Field::of(Json(false)));
    fields.emplace_back("activeBizId", Field::of(Json("biz_bench")));
    fields.emplace_back("session", Field::of(Json(nullptr)));
    store.setState(fields);
  }
};

// The page's text of a one-line counter sale of item `n`, as quoteSale gives it.
std::string saleText(const Value& item, size_t n) {
  const Json sale = {{"date", "2026-01-05"},
                     {"time", "11:30"},
                     {"customer", n % 4 == 0 ? "Buyer " + std::to_string(n) : "Walk-in"},
                     {"productId", textField(item, "id")},
                     {"qty", 1},
                     {"lines", {{{"productId", textField(item, "id")},
                                 {"name", textField(item, "name")},
                                 {"qty", 1},
                                 {"price", numberField(item, "price")},
                                 {"cost", numberField(item, "cost")}}}},
                     {"amount", numberField(item, "price")},
                     {"cost", numberField(item, "cost")},
                     {"mode", "cash"}};
  return toJsonText(Json::array({sale, {{"overStock", true}}}));
}

void report(benchmark::State& st, const char* prefix, std::vector<double> ms) {
  st.counters[std::string(prefix) + "_p50_ms"] = percentile(ms, 0.50);
  st.counters[std::string(prefix) + "_p95_ms"] = percentile(ms, 0.95);
}

void AddSaleThroughTheBridge(benchmark::State& st) {
  OpenBusiness b;
  const Records products = *b.store.getState().list("products");
  std::vector<double> addSale, round2Call, leastChange;
  size_t n = 0;
  for (auto _ : st) {
    addSale.clear();
    round2Call.clear();
    leastChange.clear();
    for (size_t i = 0; i < kCalls; ++i, ++n) {
      const Value& item = *products[(n * 7919) % products.size()];
      const std::string text = saleText(item, n);

      auto t0 = Clock::now();
      auto answer = operations().call(b.ctx, "addSale", parseJson(text).value());
      addSale.push_back(msSince(t0));
      if (!answer.ok()) {
        st.SkipWithError(("addSale refused: " + answer.error()).c_str());
        return;
      }

      t0 = Clock::now();
      benchmark::DoNotOptimize(operations().call(b.ctx, "round2", parseJson("[1.005]").value()));
      round2Call.push_back(msSince(t0));

      t0 = Clock::now();
      const State& s = b.store.getState();
      Records sales;
      sales.reserve(s.list("sales")->size() + 1);
      sales.push_back(makeRecord(parseJson(text).value()[0]));
      sales.insert(sales.end(), s.list("sales")->begin(), s.list("sales")->end());
      Records items = *s.list("products");
      items[(n * 7919) % items.size()] = makeRecord(toJson(item));
      const State next = s.with({{"sales", Field::of(makeList(std::move(sales)))},
                                 {"products", Field::of(makeList(std::move(items)))}});
      benchmark::DoNotOptimize(next);
      leastChange.push_back(msSince(t0));
    }
  }
  report(st, "addSale", addSale);
  report(st, "baseline_round2", round2Call);
  report(st, "baseline_least_change", leastChange);
  st.counters["sales"] = static_cast<double>(b.store.getState().list("sales")->size());
  st.counters["items"] = static_cast<double>(products.size());
}
BENCHMARK(AddSaleThroughTheBridge)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the counter asks besides the sale: the code box's matchCode on every
// key typed (a stocked barcode, and an unknown code, which walks the whole
// index), and the item tiles of every stocked product at once (the screen
// asks for 200 at a time). Beside round2 through
// the same registry.
void CodeBoxAndTilesThroughTheBridge(benchmark::State& st) {
  OpenBusiness b;
  const Records products = *b.store.getState().list("products");
  std::vector<double> known, unknown, tiles, round2Call;
  size_t n = 0;
  for (auto _ : st) {
    for (size_t i = 0; i < kCalls; ++i, ++n) {
      const Value& item = *products[(n * 7919) % products.size()];
      const std::string code = textField(item, "barcode").empty() ? textField(item, "sku") : textField(item, "barcode");

      auto t0 = Clock::now();
      benchmark::DoNotOptimize(operations().call(b.ctx, "matchCode", Json::array({code})));
      known.push_back(msSince(t0));

      t0 = Clock::now();
      benchmark::DoNotOptimize(operations().call(b.ctx, "matchCode", Json::array({"0000" + std::to_string(n)})));
      unknown.push_back(msSince(t0));

      t0 = Clock::now();
      benchmark::DoNotOptimize(operations().call(b.ctx, "round2", parseJson("[1.005]").value()));
      round2Call.push_back(msSince(t0));

      if (i % 20 != 0) continue;
      t0 = Clock::now();
      benchmark::DoNotOptimize(operations().call(b.ctx, "counterProducts", Json::array({1e9})));
      tiles.push_back(msSince(t0));
    }
  }
  report(st, "matchCode_known", known);
  report(st, "matchCode_unknown", unknown);
  report(st, "counterProducts", tiles);
  report(st, "baseline_round2", round2Call);
  st.counters["items"] = static_cast<double>(products.size());
}
BENCHMARK(CodeBoxAndTilesThroughTheBridge)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brisko::bench
