#pragma once
// A data folder holding the generated business, as the program keeps one:
// the device database with a vault under kBenchPin and the business in it,
// saved. The program started with --data-dir on it opens that business.
#include <cstdint>
#include <filesystem>
#include <string>

namespace brisko::bench {

inline constexpr const char* kBenchPin = "123456";

struct BusinessFolder {
  std::string bizId;
  // The saved business's snapshot text (its size is the record's size).
  std::string snapshot;
};

// Writes the generated business (seed, scale) into `dataDir`, which must be
// empty or missing.
BusinessFolder writeBusinessFolder(const std::filesystem::path& dataDir, uint64_t seed, double scale);

}  // namespace brisko::bench
