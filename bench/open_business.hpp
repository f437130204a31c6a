#pragma once
// What the benchmarks of the business's operations share: the generated
// business open in a store as the core loop holds it after unlock, and the
// percentiles they report.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "generator.hpp"

namespace brisko::bench {

using Clock = std::chrono::steady_clock;

inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
  return v[at];
}

inline double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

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
