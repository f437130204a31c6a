/*
 * Works out the data folder from the environment and the program's file from /proc, and narrows
 * the access rights of the data folder.
 */
#include "platform/paths.hpp"

#include <cstdlib>
#include <system_error>

namespace brisko {

namespace {
const char* nonEmptyEnv(const char* name) {
  // A variable that is set but empty counts as unset; otherwise the result would be the relative
  // path "BriskoHQ" in the working directory.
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

Result<bool> makeDataFolderPrivate(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Error{"The data folder could not be made (" + ec.message() + ")."};
  // Changing permissions follows links, so without this return the link's target would be changed.
  if (fs::is_symlink(folder, ec)) return true;
  // The folder is closed before its files, so other users lose the way in first.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) return Error{"The data folder's access could not be limited (" + ec.message() + ")."};
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    // is_regular_file() follows links and accepts a link to a file, hence the second test.
    // Subfolders are skipped as well.
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    if (ec) return Error{"The access of " + entry.path().filename().string() + " could not be limited (" + ec.message() + ")."};
  }
  return true;
}

}  // namespace brisko
