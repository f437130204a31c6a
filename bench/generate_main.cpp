// brisko_generate [seed] [scale]: prints the snapshot of the generated business.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/state.hpp"
#include "generator.hpp"

// Writes the generated business to standard output as bare snapshot text, with no newline added. A
// scale that is negative, zero or not a number ends with code 2 first.
int main(int argc, char** argv) {
  const uint64_t seed = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 42;
  const double scale = argc > 2 ? std::atof(argv[2]) : 1.0;
  if (scale <= 0) {
    std::fprintf(stderr, "The scale must be a number above 0.\n");
    return 2;
  }
  const std::string text = brisko::businessSnapshot(brisko::bench::generateBusiness(seed, scale));
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
