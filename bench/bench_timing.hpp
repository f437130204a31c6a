#pragma once
// Timing the benchmarks' calls one by one: the clock, milliseconds since a
// moment, and a percentile of the times taken.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace brisko::bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The value below which the fraction p of the times lie (0 for none).
inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
  return v[at];
}

}  // namespace brisko::bench
