#pragma once
// The scale factor of the generated business: BRISKO_BENCH_SCALE (default 1).
#include <cstdlib>

namespace brisko::bench {

inline double benchScale() {
  const char* s = std::getenv("BRISKO_BENCH_SCALE");
  const double v = s ? std::atof(s) : 1.0;
  return v > 0 ? v : 1.0;
}

}  // namespace brisko::bench
