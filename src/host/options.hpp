#pragma once
// The program's command line when it runs as the desktop host.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace brisko {

inline constexpr uint16_t kDefaultPort = 3925;

struct HostOptions {
  bool headless = false;              // serve only; no window
  uint16_t port = kDefaultPort;
  std::filesystem::path dataDir;      // empty: the default data folder
  bool help = false;
};

inline constexpr const char* kHostUsage =
    "Usage: brisko [--headless] [--port N] [--data-dir DIR]\n"
    "       brisko call <operation> '<json array of arguments>'\n";

// Reads --headless, --port N (or --port=N), --data-dir DIR (or --data-dir=DIR)
// and --help. Error: an English sentence naming what is wrong.
Result<HostOptions> parseHostOptions(const std::vector<std::string>& args);

}  // namespace brisko
