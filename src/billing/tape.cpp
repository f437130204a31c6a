/*
 * Walks the tape once and stops at the first entry that is not a number, giving an Error instead
 * of a partial sum.
 */
#include "billing/tape.hpp"

#include <cmath>

namespace brisko {

Result<double> tapeTotal(const Json& amounts) {
  if (!amounts.is_array()) return Error{"The tape total needs the list of tape amounts."};
  double sum = 0;
  for (const Json& a : amounts) {
    if (!a.is_number()) return Error{"Every tape amount must be a number."};
    const double v = a.get<double>();
    if (std::isfinite(v)) sum += v;
  }
  return sum;
}

}  // namespace brisko
