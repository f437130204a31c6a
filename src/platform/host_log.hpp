#pragma once
// The host's text log: "tandora.log" in the data folder, one line per event,
// "[<whole seconds since 1970>] <message>". The file is opened and closed for
// every line so a support person can read or delete it at any time, and a
// failure to write is ignored: logging never stops the program.
//
// Thread: any. Each line is one append of the whole line, so lines from the
// main and server threads never interleave.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace brisko {

// One log line including its line feed. Seconds before 1970 are written as 0;
// line breaks inside the message become spaces so every event stays one line.
std::string formatLogLine(int64_t secondsSince1970, std::string_view message);

class HostLog {
 public:
  // Lines go to `folder`/tandora.log; an empty folder makes write() do nothing.
  explicit HostLog(std::filesystem::path folder);

  // Appends one line stamped with the current time; creates the folder when
  // needed. Errors are ignored.
  void write(std::string_view message) const;

  const std::filesystem::path& file() const { return file_; }

 private:
  const std::filesystem::path folder_;  // constant after construction
  const std::filesystem::path file_;
};

}  // namespace brisko
