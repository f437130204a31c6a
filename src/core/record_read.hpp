#pragma once
// Reading records in the loops that run over whole registers.
//
// These loops read a handful of members from tens of thousands of records,
// so members are found by their interned names (Key, core/value.hpp), a
// figure that holds a plain number is read inline, and every record is asked
// for from memory a few records ahead of its turn.
//
// A record is one block: a 16-byte header (which holds the block's size),
// the root object's member names and values, then the lists and objects
// inside it in document order, and its long texts last. So the front of the
// block is where a loop finds the figures of a sale or an expense, and a
// whole invoice (its lines too) is one run of consecutive cache lines. The
// loading hints below never change a result.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/json.hpp"

namespace brisko::detail {

inline double finiteOr0(double x) { return std::isfinite(x) ? x : 0; }

// A member as JavaScript's Number() reads it, with NaN and the infinities as 0.
inline double numberOr0(const Value& v) { return finiteOr0(v.is_number() ? v.number() : jsNumber(v)); }

// ---- Loading ahead -----------------------------------------------------------

inline constexpr size_t kCacheLine = 64;
// The root object's names and values of a record of up to about twenty members.
inline constexpr size_t kFrontBytes = 4 * kCacheLine;
// At most this much of a block is asked for at once: an invoice with its
// lines fits, and a rare huge record does not push the next ones out.
inline constexpr size_t kMaxBlockBytes = 32 * kCacheLine;

// Asks for the cache lines holding `bytes` bytes from `from` on.
inline void prefetchBytes(const void* from, size_t bytes) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(from);
  for (uintptr_t p = start & ~uintptr_t{kCacheLine - 1}; p < start + bytes; p += kCacheLine)
    __builtin_prefetch(reinterpret_cast<const void*>(p));
}

// The front of the record's block: its size and its root object's members.
inline void prefetchFront(const RecordPtr& record) { prefetchBytes(record.get(), kFrontBytes); }

// The whole block (up to kMaxBlockBytes). The size comes from the block's
// first line, so ask for the front a few records earlier.
inline void prefetchBlock(const RecordPtr& record) {
  prefetchBytes(record.get(), std::min<size_t>(record.bytes(), kMaxBlockBytes));
}

// ---- Loops over registers ----------------------------------------------------

// Calls body(i, at(i)) for i = 0..n-1 in order, where at(i) is a RecordPtr
// (possibly null), having called hint(record) for the record kAhead places
// further on, so that by a record's turn it has come from memory and the
// trips of several records overlap.
template <size_t kAhead, class At, class Hint, class Body>
void forEachAhead(size_t n, At&& at, Hint&& hint, Body&& body) {
  auto ask = [&](size_t j) {
    if (j < n)
      if (const RecordPtr& r = at(j)) hint(r);
  };
  for (size_t j = 0; j < kAhead; ++j) ask(j);
  for (size_t i = 0; i < n; ++i) {
    ask(i + kAhead);
    body(i, at(i));
  }
}

// Calls body(i, record) for the records at(0..n-1), null ones included,
// each loaded whole ahead of its turn: for loops that read all of every
// record (an invoice's lines). The front of a block, which holds its size,
// is asked for eight records ahead and the rest of it four ahead.
template <class At, class Body>
void forEachWhole(size_t n, At&& at, Body&& body) {
  constexpr size_t kRest = 4;
  forEachAhead<2 * kRest>(n, at, prefetchFront, [&](size_t i, const RecordPtr& r) {
    if (i + kRest < n)
      if (const RecordPtr& next = at(i + kRest)) prefetchBlock(next);
    body(i, r);
  });
}

// Calls body(i, record) for the records of `list`, in order, whose member
// `key` passes test(member) (the member's value, or nullptr when the record
// has none); null records never pass. Such loops mostly pick a period's
// records by their date, and most records fail, so a step is short: the
// front of each block is asked for sixteen records ahead. The texts further
// down the block are left to the processor's own loading ahead, which
// measured as fast as asking for them too.
template <class Test, class Body>
void forEachWhere(const Records& list, const Key& key, Test&& test, Body&& body) {
  forEachAhead<16>(
      list.size(), [&](size_t i) -> const RecordPtr& { return list[i]; }, prefetchFront,
      [&](size_t i, const RecordPtr& r) {
        if (r && test(r->find(key))) body(i, *r);
      });
}

}  // namespace brisko::detail
