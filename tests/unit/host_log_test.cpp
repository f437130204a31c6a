// The host log: its line format, and that logging never fails the program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/host_log.hpp"

namespace brisko {
namespace {

namespace fs = std::filesystem;

// The tests write through HostLog into temporary folders and read the finished file back as one
// text, while formatLogLine is checked alone with fixed times. A line is a time in whole seconds
// and a message kept to one line, which lets the thread test split the file at line ends and
// examine each piece. Where no file can be written, the call must simply return and leave what is
// there untouched.
std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// mkdtemp creates the folder and writes its unique ending over the six X in place, so it needs a
// writable buffer. The result points into tmpl and is copied into the returned path before tmpl is
// destroyed.
fs::path freshDir(const char* name) {
  std::string leaf = name;
  leaf.append("-XXXXXX");
  std::string tmpl = (fs::temp_directory_path() / leaf).string();
  return ::mkdtemp(tmpl.data());
}

TEST(HostLogLine, IsSecondsInBracketsThenTheMessage) {
  const struct {
    int64_t seconds;
    const char* message;
    const char* line;
  } cases[] = {
      {1767225600, "starting", "[1767225600] starting\n"},
      {0, "exiting", "[0] exiting\n"},
      {-5, "clock before 1970", "[0] clock before 1970\n"},
      {42, "", "[42] \n"},
      {7, "two\nlines\r\nhere", "[7] two lines  here\n"},
  };
  // Times before 1970 are written as 0. Each line break character becomes one space, so "\r\n"
  // leaves two, and the only newline is the one at the end.
  for (const auto& c : cases) EXPECT_EQ(formatLogLine(c.seconds, c.message), c.line);
}

TEST(HostLog, AppendsLinesToTandoraLogCreatingTheFolder) {
  const fs::path base = freshDir("brisko-log");
  const fs::path folder = base / "BriskoHQ" / "nested";
  HostLog log(folder);
  EXPECT_EQ(log.file(), folder / "tandora.log");
  const auto before = std::chrono::system_clock::now();
  log.write("first");
  log.write("second");
  const std::string text = readAll(folder / "tandora.log");
  ASSERT_FALSE(text.empty());
  // Skips the opening bracket; stoll stops by itself at the closing one.
  const int64_t stamp = std::stoll(text.substr(1));
  // The log keeps whole seconds, so the earlier time is rounded down as well. Otherwise a start at
  // 10.9 s would seem later than a stamp of 10.
  EXPECT_GE(stamp, std::chrono::floor<std::chrono::seconds>(before.time_since_epoch()).count());
  const std::string prefix = "[" + std::to_string(stamp) + "] ";
  EXPECT_EQ(text.substr(0, prefix.size() + 6), prefix + "first\n");
  // The time of the second line is left open, since the clock may have moved on a second between
  // the writes.
  EXPECT_NE(text.find("] second\n"), std::string::npos);
  fs::remove_all(base);
}

TEST(HostLog, LinesWrittenFromManyThreadsStayWhole) {
  const fs::path base = freshDir("brisko-log");
  HostLog log(base);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 200; ++i) log.write("thread " + std::to_string(t) + " line " + std::string(100, 'x'));
    });
  // All writers must have finished before the file is read, and before log, which they hold by
  // reference, goes away.
  for (auto& th : threads) th.join();
  std::istringstream lines(readAll(base / "tandora.log"));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    ASSERT_EQ(line.front(), '[');
    // Mixed lines would lose the bracket at the front or the run of 100 x at the end; lost or
    // split ones would change the count from 4 times 200.
    ASSERT_EQ(line.substr(line.size() - 100), std::string(100, 'x'));
  }
  EXPECT_EQ(count, 800);
  fs::remove_all(base);
}

TEST(HostLog, FailuresAreIgnored) {
  const fs::path base = freshDir("brisko-log");
  // A plain file stands where a folder is needed, so creating one beneath it fails whatever the
  // user's permissions.
  std::ofstream(base / "not-a-folder") << "x";
  HostLog blocked(base / "not-a-folder" / "BriskoHQ");  // the folder cannot be made
  blocked.write("nobody reads this");                  // must simply return
  HostLog nowhere{fs::path()};                          // no data folder known
  nowhere.write("nothing happens");
  EXPECT_TRUE(nowhere.file().empty());
  EXPECT_EQ(readAll(base / "not-a-folder"), "x");
  fs::remove_all(base);
}

}  // namespace
}  // namespace brisko
