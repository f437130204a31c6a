#pragma once
// Cache hints for loops over many records. Records are JSON objects spread
// over the heap, so a loop over a register spends most of its time waiting
// for memory; asking for the next records early lets those waits overlap.
// Hints only: they never change a result.
#include "core/json.hpp"

namespace brisko::detail {

// Stage 0 loads the record's member list header, stage 1 the members
// themselves (which reads the header, so issue stage 0 a step earlier).
inline void prefetchRecord(const Json& record, int stage) {
  if (!record.is_object()) return;
  const Json::object_t& m = record.get_ref<const Json::object_t&>();
  if (stage == 0) {
    __builtin_prefetch(&m);
    return;
  }
  const char* p = reinterpret_cast<const char*>(m.data());
  const char* end = reinterpret_cast<const char*>(m.data() + m.size());
  for (; p < end; p += 64) __builtin_prefetch(p);
}

// Prefetches the records of `list` ahead of position i: the record itself
// three ahead, its member list two ahead, its members one ahead.
inline void prefetchAhead(const Records& list, size_t i) {
  const size_t n = list.size();
  if (i + 3 < n && list[i + 3]) __builtin_prefetch(list[i + 3].get());
  if (i + 2 < n && list[i + 2]) prefetchRecord(*list[i + 2], 0);
  if (i + 1 < n && list[i + 1]) prefetchRecord(*list[i + 1], 1);
}

}  // namespace brisko::detail
