/*
 * Chooses the Downloads folder and writes files into it without replacing any. `downloadsFolder`
 * tries the environment, then the user's config, then a default under HOME. `saveDownload` passes
 * the suggested name through `safeFileName`, then tries numbered variants until an exclusive
 * create succeeds. It gives the path once the bytes have been written and flushed to disk.
 */
#include "platform/storage/downloads.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace brisko {

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one both give "", so callers treat them alike.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// XDG_DOWNLOAD_DIR="$HOME/Downloads" from user-dirs.dirs, with $HOME filled in.
std::string fromUserDirs(const fs::path& home) {
  const std::string config = env("XDG_CONFIG_HOME").empty() ? (home / ".config").string() : env("XDG_CONFIG_HOME");
  // If the file is missing the stream fails, the loop below does not run and the result is "".
  std::ifstream in(fs::path(config) / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOWNLOAD_DIR=";
    // The key must start the line, so a commented-out "#XDG_DOWNLOAD_DIR=" is passed over.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // With home "/home/u", "$HOME/Files" becomes "/home/u/Files".
    if (value.rfind("$HOME", 0) == 0) value = home.string() + value.substr(5);
    // The first matching line decides. A relative path is refused with "", which sends the caller
    // to its default.
    return value.empty() || value[0] != '/' ? "" : value;
  }
  return "";
}

// Cuts `text` to at most `max` bytes without splitting a UTF-8 character.
std::string cutUtf8(std::string text, size_t max) {
  if (text.size() <= max) return text;
  // `text[end]` is the first byte dropped. While it is a continuation byte (10xxxxxx) the cut lies
  // inside a character and moves back to its lead byte. "aé" is 61 C3 A9; with max 2 the cut moves
  // from A9 to C3 and leaves "a".
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

bool trimmable(char c) { return c == ' ' || c == '.'; }

}  // namespace

fs::path downloadsFolder() {
  if (!env("BRISKO_DOWNLOADS_DIR").empty()) return env("BRISKO_DOWNLOADS_DIR");
  if (!env("XDG_DOWNLOAD_DIR").empty()) return env("XDG_DOWNLOAD_DIR");
  const std::string home = env("HOME");
  // An empty path tells saveDownload that there is nowhere to write.
  if (home.empty()) return {};
  const std::string configured = fromUserDirs(home);
  return configured.empty() ? fs::path(home) / "Downloads" : fs::path(configured);
}

std::string safeFileName(std::string_view suggested) {
  std::string name;
  for (unsigned char c : suggested) {
    // One byte is swapped for one, and bytes from 0x80 up pass, so UTF-8 text survives.
    // "../../etc" first becomes ".._.._etc", then "._._etc" once double dots are cut, and "_._etc"
    // after trimming.
    const bool reserved = c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
                          c == '"' || c == '<' || c == '>' || c == '|';
    name.push_back(reserved ? '_' : static_cast<char>(c));
  }
  // ".." anywhere becomes one dot, so no part of the name reads as a parent folder.
  for (size_t at; (at = name.find("..")) != std::string::npos;) name.erase(at, 1);
  while (!name.empty() && trimmable(name.front())) name.erase(0, 1);
  while (!name.empty() && trimmable(name.back())) name.pop_back();
  if (name.empty() || name.find_first_not_of('_') == std::string::npos) return "download";
  constexpr size_t kMax = 150;
  if (name.size() > kMax) {
    const size_t dot = name.rfind('.');
    // An ending counts as an extension up to 10 bytes, dot included; a longer one is cut like the
    // rest of the name.
    const std::string ext = dot != std::string::npos && name.size() - dot <= 10 ? name.substr(dot) : "";
    // 200 letters plus ".csv" keep 146 letters and the 4-byte extension, 150 bytes in all.
    name = cutUtf8(name.substr(0, name.size() - ext.size()), kMax - ext.size()) + ext;
  }
  return name;
}

Result<fs::path> saveDownload(const fs::path& folder, std::string_view name, std::string_view bytes) {
  if (folder.empty()) return Error{"There is no Downloads folder to save the file in."};
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Error{"The Downloads folder could not be made: " + ec.message() + "."};
  const std::string safe = safeFileName(name);
  // The last dot splits the name, so a second "a.tar.gz" is saved as "a.tar (2).gz".
  const size_t dot = safe.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? safe : safe.substr(0, dot);
  const std::string ext = dot == std::string::npos || dot == 0 ? "" : safe.substr(dot);
  // Tries the plain name and then " (2)" to " (999)" before giving up.
  for (int n = 1; n < 1000; ++n) {
    const fs::path path = folder / (n == 1 ? safe : stem + " (" + std::to_string(n) + ")" + ext);
    // O_EXCL: never replace a file that is already there, even one made a moment ago.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return Error{"The file could not be saved in Downloads: " + std::string(std::strerror(errno)) + "."};
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from `done`. Empty input skips it
    // and leaves an empty file.
    while (done < bytes.size()) {
      const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        // The reason is read before close and unlink, which may change errno. The partial file is
        // then removed.
        const std::string why = std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        return Error{"The file could not be written completely: " + why + "."};
      }
      done += static_cast<size_t>(w);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
      ::unlink(path.c_str());
      return Error{"The file could not be written completely."};
    }
    return path;
  }
  return Error{"Too many files of that name are already in Downloads."};
}

}  // namespace brisko
