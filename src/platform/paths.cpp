#include "platform/paths.hpp"

#include <cstdlib>
#include <system_error>

namespace brisko {

namespace {
const char* nonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}
}  // namespace

std::filesystem::path defaultDataFolder() {
  if (const char* appData = nonEmptyEnv("APPDATA")) return std::filesystem::path(appData) / "BriskoHQ";
  if (const char* xdg = nonEmptyEnv("XDG_DATA_HOME")) return std::filesystem::path(xdg) / "BriskoHQ";
  if (const char* home = nonEmptyEnv("HOME")) return std::filesystem::path(home) / ".local" / "share" / "BriskoHQ";
  return {};
}

std::filesystem::path programFile() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return p;
}

}  // namespace brisko
