/*
 * Supplies one process-wide clock and one random source, each built on first call and shared by
 * later callers, plus the stepping of the seeded generator.
 */
#include "core/clock.hpp"

#include <chrono>
#include <random>

namespace brisko {

namespace {

class SystemClock : public Clock {
 public:
  int64_t nowMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
};

class SystemRandom : public RandomSource {
 public:
  uint32_t next() override { return engine_(); }

 private:
  std::mt19937 engine_{std::random_device{}()};
};

}  // namespace

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

RandomSource& systemRandom() {
  static SystemRandom random;
  return random;
}

uint32_t SeededRandom::next() {
  // Zero would map to itself here forever, which is why the constructor replaces a zero seed.
  s_ ^= s_ << 13;
  s_ ^= s_ >> 7;
  s_ ^= s_ << 17;
  return static_cast<uint32_t>(s_ >> 32);
}

}  // namespace brisko
