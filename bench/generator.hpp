#pragma once
// A realistic wholesale distributor over five financial years (2021-22 to
// 2025-26), made deterministically from a seed, for benchmarks and load
// tests. At scale 1: about 3,000 items, 2,000 parties, 50,000 GST invoices
// of 3-8 lines with their sales and payments, and 10,000 expenses.
#include <cstdint>

#include "core/state.hpp"

namespace brisko::bench {

struct BusinessSize {
  size_t items, parties, invoices, expenses;
};

BusinessSize sizeAtScale(double scale);

// The business state (business fields only) of the generated distributor.
State generateBusiness(uint64_t seed, double scale);

}  // namespace brisko::bench
