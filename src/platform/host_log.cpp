/*
 * Builds a complete line of text in memory and then adds it to the end of the log file, so the two
 * stored paths are the only state and no descriptor stays open between calls.
 */
#include "platform/host_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <system_error>

namespace brisko {

// For example, -5 and "a", line feed, "b" give "[0] a b" and a closing line feed.
std::string formatLogLine(int64_t secondsSince1970, std::string_view message) {
  std::string line = "[";
  line += std::to_string(secondsSince1970 < 0 ? 0 : secondsSince1970);
  line += "] ";
  for (char c : message) line.push_back(c == '\n' || c == '\r' ? ' ' : c);
  line.push_back('\n');
  return line;
}

HostLog::HostLog(std::filesystem::path folder)
    : folder_(std::move(folder)), file_(folder_.empty() ? std::filesystem::path() : folder_ / "tandora.log") {}

void HostLog::write(std::string_view message) const {
  if (file_.empty()) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::string line = formatLogLine(std::chrono::floor<std::chrono::seconds>(now).count(), message);
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // The mode 0600 takes effect just when this call creates the file; an existing file keeps its
  // mode.
  const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // One write of the whole line: O_APPEND keeps concurrent lines whole.
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace brisko
