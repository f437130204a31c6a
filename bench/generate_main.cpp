// brisko_generate [seed] [scale]: prints the snapshot of the generated business.
// brisko_generate --into DIR [seed] [scale]: writes it into DIR as a data
// folder the program opens (PIN 123456) instead, for the browser benchmark.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "business_folder.hpp"
#include "core/state.hpp"
#include "generator.hpp"

int main(int argc, char** argv) {
  int next = 1;
  std::filesystem::path into;
  if (argc > 2 && std::string_view(argv[1]) == "--into") {
    into = argv[2];
    next = 3;
  }
  const uint64_t seed = argc > next ? std::strtoull(argv[next], nullptr, 10) : 42;
  const double scale = argc > next + 1 ? std::atof(argv[next + 1]) : 1.0;
  if (scale <= 0) {
    std::fprintf(stderr, "The scale must be a number above 0.\n");
    return 2;
  }
  if (!into.empty()) {
    std::error_code ec;
    if (std::filesystem::exists(into, ec) && !std::filesystem::is_empty(into, ec)) {
      std::fprintf(stderr, "The folder %s is not empty; give a new or empty one.\n", into.c_str());
      return 2;
    }
    (void)brisko::bench::writeBusinessFolder(into, seed, scale);
    return 0;
  }
  const std::string text = brisko::businessSnapshot(brisko::bench::generateBusiness(seed, scale));
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
