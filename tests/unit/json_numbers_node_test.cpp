// The number writer agrees with a real JavaScript engine on 100,000+ doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "command_run.hpp"
#include "core/json.hpp"

namespace brisko {
namespace {

// Gives 20,000 rounds of five values plus 14 edge cases, 100,014 in all. The fixed seed lets a
// mismatch be reproduced.
std::vector<double> sampleDoubles() {
  std::mt19937_64 rng(20261214);
  std::vector<double> out;
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  for (int i = 0; i < 20000; ++i) {
    out.push_back(std::floor(uniform(-1e16, 1e16)));                     // whole numbers
    out.push_back(std::round(uniform(-1e7, 1e7) * 100) / 100);           // paise amounts
    out.push_back(uniform(0, 1) * std::pow(10.0, -static_cast<int>(rng() % 320)));  // tiny
    out.push_back(uniform(1, 10) * std::pow(10.0, static_cast<int>(rng() % 300)));  // huge
    uint64_t bits = rng();
    double any;
    std::memcpy(&any, &bits, 8);
    out.push_back(std::isfinite(any) ? any : 1.5);  // any bit pattern
  }
  // Includes the points where JavaScript changes notation: 1e21 is written with an exponent but
  // 123456789012345680000 in full, and 1e-7 with one but 1e-6 as 0.000001.
  for (double edge : {-0.0, 0.0, 0.1 + 0.2, 1e21, 1e-7, 1e-6, 123456789012345680000.0, 5e-324,
                      1.7976931348623157e308, 9007199254740993.0, 0.000001234, 100.0, 1e15, 1e16})
    out.push_back(edge);
  return out;
}

TEST(JsonNumbersAgainstNode, WriterMatchesJsonStringifyOnRandomDoubles) {
  const std::vector<double> values = sampleDoubles();
  ASSERT_GE(values.size(), 100000u);
  // The process id keeps runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("brisko-numbers-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto input = dir / "bits.txt";
  {
    // The inner block closes the file, so everything is on disk before node reads it.
    std::ofstream f(input);
    char buf[20];
    for (double v : values) {
      uint64_t bits;
      std::memcpy(&bits, &v, 8);
      // Passing the bits as 16 hex digits hands over the exact double, without relying on the
      // decimal writing under test.
      std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(bits));
      f << buf << '\n';
    }
  }
  const std::string cmd = std::string("node ") + BRISKO_SOURCE_DIR + "/tests/tools/stringify_numbers.js " + input.string();
  const CommandRun run = runCommand(cmd);
  ASSERT_EQ(run.exitCode, 0) << "node is needed for this test, and failed";
  const std::string& output = run.out;
  std::filesystem::remove_all(dir);

  std::istringstream lines(output);
  std::string expected;
  size_t i = 0, mismatches = 0;
  while (std::getline(lines, expected) && i < values.size()) {
    const std::string got = jsNumberText(values[i]);
    // Every mismatch is counted, but only the first ten are reported.
    if (got != expected && ++mismatches <= 10)
      ADD_FAILURE() << "value #" << i << ": writer gave " << got << ", JavaScript gives " << expected;
    ++i;
  }
  // Catches output that ended early, which the loop alone would accept.
  EXPECT_EQ(i, values.size());
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace
}  // namespace brisko
