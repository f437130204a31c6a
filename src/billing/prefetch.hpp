#pragma once
// Cache hints for loops over many records. Records are JSON objects spread
// over the heap, so a loop over a register spends most of its time waiting
// for memory; asking for the next records early lets those waits overlap.
// Hints only: they never change a result.
#include <cstddef>
#include <vector>

#include "core/json.hpp"
#include "core/record_read.hpp"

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

// Loads the first two cache lines of a record's members, where the leading
// fields (id, date) sit. Reads the member list, so stage 0 must come earlier.
inline void prefetchFront(const Json& record) {
  if (!record.is_object() || record.get_ref<const Json::object_t&>().empty()) return;
  const char* p = reinterpret_cast<const char*>(record.get_ref<const Json::object_t&>().data());
  __builtin_prefetch(p);
  __builtin_prefetch(p + 64);
}

// The positions, in list order, of the records whose member `name` passes
// `passes` (called with the member's value, or nullptr when the record has
// none; null records never pass). Most loops over a register first pick the
// records of a period by their date, and most records fail, so a step is
// short and a trip to memory long: each record is asked for kGap steps per
// link ahead of its turn (record, member list, leading members, the text),
// and only the links the test needs are loaded.
template <size_t N, class Passes>
std::vector<size_t> positionsWhere(const Records& list, const char (&name)[N], Passes&& passes) {
  constexpr ptrdiff_t kGap = 4;
  const ptrdiff_t n = static_cast<ptrdiff_t>(list.size());
  auto record = [&](ptrdiff_t k) -> const Json* { return k >= 0 && k < n ? list[k].get() : nullptr; };
  std::vector<size_t> out;
  for (ptrdiff_t i = -4 * kGap; i < n; ++i) {
    if (const Json* r = record(i + 4 * kGap)) __builtin_prefetch(r);
    if (const Json* r = record(i + 3 * kGap)) prefetchRecord(*r, 0);
    if (const Json* r = record(i + 2 * kGap)) prefetchFront(*r);
    if (const Json* r = record(i + kGap)) {
      const Json* v = memberNamed(*r, name);
      if (v && v->is_string()) __builtin_prefetch(&v->get_ref<const std::string&>());
    }
    if (const Json* r = record(i))
      if (passes(memberNamed(*r, name))) out.push_back(static_cast<size_t>(i));
  }
  return out;
}

// Calls body(record) for the records of `list` at `positions`, in order,
// with each one's members loaded ahead of its turn.
template <class Body>
void forEachAt(const Records& list, const std::vector<size_t>& positions, Body&& body) {
  constexpr ptrdiff_t kGap = 2;
  const ptrdiff_t n = static_cast<ptrdiff_t>(positions.size());
  auto record = [&](ptrdiff_t k) -> const Json* { return k >= 0 && k < n ? list[positions[k]].get() : nullptr; };
  for (ptrdiff_t i = -3 * kGap; i < n; ++i) {
    if (const Json* r = record(i + 3 * kGap)) __builtin_prefetch(r);
    if (const Json* r = record(i + 2 * kGap)) prefetchRecord(*r, 0);
    if (const Json* r = record(i + kGap)) prefetchRecord(*r, 1);
    if (const Json* r = record(i)) body(*r);
  }
}

}  // namespace brisko::detail
