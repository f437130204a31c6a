// Listing the distributor's items as the inventory screen asks for them.
// Target: filterInventory over 3,000 items in under 2 ms for every filter
// and sort. The whole screen answer (figures, alerts and the first 200 rows
// with their texts) is measured beside it.
#include <benchmark/benchmark.h>

#include "bench_args.hpp"
#include "core/state.hpp"
#include "generator.hpp"
#include "inventory/filter.hpp"

namespace brisko::bench {
namespace {

const State& business() {
  static const State s = generateBusiness(42, benchScale());
  return s;
}

const Json kFilters[] = {
    Json::object(),                                  // recent first
    {{"search", "rice"}},                            // a typed search
    {{"sort", "name"}},                              // A to Z
    {{"sort", "value"}, {"status", "low"}},          // a segment with a numeric sort
    {{"category", "Staples"}, {"sort", "margin"}},   // a category chip
};
constexpr const char* kNames[] = {"recent", "search", "name", "low-by-value", "category-by-margin"};

void FilterInventory(benchmark::State& st) {
  const Records& items = *business().list("products");
  const InventoryFilter filter = inventoryFilterFrom(kFilters[st.range(0)]);
  size_t listed = 0;
  for (auto _ : st) {
    auto rows = filterInventory(items, filter);
    listed = rows.size();
    benchmark::DoNotOptimize(rows.data());
  }
  st.SetLabel(kNames[st.range(0)]);
  st.counters["items"] = static_cast<double>(items.size());
  st.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(FilterInventory)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void InventoryScreenAnswer(benchmark::State& st) {
  for (auto _ : st) {
    Json view = inventoryView(business(), Json::object(), "2025-06-15");
    benchmark::DoNotOptimize(view);
  }
}
BENCHMARK(InventoryScreenAnswer)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brisko::bench
