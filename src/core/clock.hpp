#pragma once
// Seams for time and chance, so tests can freeze the date and fix the ids.
#include <cstdint>
#include <string>

namespace brisko {

// Reads the wall clock. Local calendar dates follow the process time zone (TZ).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t nowMs() = 0;  // milliseconds since 1970-01-01 UTC
};

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual uint32_t next() = 0;  // uniformly distributed 32 bits
};

Clock& systemClock();
RandomSource& systemRandom();

// A clock that reads what the test set.
class FixedClock : public Clock {
 public:
  explicit FixedClock(int64_t ms) : ms_(ms) {}
  int64_t nowMs() override { return ms_; }
  void set(int64_t ms) { ms_ = ms; }
  void advance(int64_t ms) { ms_ += ms; }

 private:
  int64_t ms_;
};

// A deterministic generator (xorshift) for tests and benchmark data.
class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  uint32_t next() override;

 private:
  uint64_t s_;
};

}  // namespace brisko
