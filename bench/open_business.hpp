#pragma once
// What the benchmarks of the business's operations share: the generated
// business open in a store as the core loop holds it after unlock, and the
// percentiles they report.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_timing.hpp"
#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "generator.hpp"

namespace brisko::bench {

inline void report(benchmark::State& st, const char* prefix, std::vector<double> ms) {
  st.counters[std::string(prefix) + "_p50_ms"] = percentile(ms, 0.50);
  st.counters[std::string(prefix) + "_p95_ms"] = percentile(ms, 0.95);
}

// The generated business at `scale` open in a store, as the core loop holds
// it after unlock.
struct OpenBusiness {
  FixedClock clock{1767600000000};  // 2026-01-05
  SeededRandom random{42};
  ManualTimers timers;
  Store store{clock, random, timers};
  OpContext ctx{store};
  explicit OpenBusiness(double scale) {
    const State generated = generateBusiness(42, scale);
    FieldChanges fields;
    for (const auto& [name, field] : generated.fields()) fields.emplace_back(name, field);
    fields.emplace_back("locked", Field::of(Json(false)));
    fields.emplace_back("activeBizId", Field::of(Json("biz_bench")));
    fields.emplace_back("session", Field::of(Json(nullptr)));
    store.setState(fields);
  }
};

}  // namespace brisko::bench
