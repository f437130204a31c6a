// Files handed over by the page land in Downloads under a safe name and never
// replace what is there.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "platform/storage/downloads.hpp"

namespace brisko {
namespace {

namespace fs = std::filesystem;

// The tests follow a file from the name the page suggests, through safeFileName and saveDownload,
// to the bridge operation that joins them, and check both the resulting path and the bytes on
// disk. Names are compared as exact text, while the saving tests write into temporary folders of
// their own. The target folder comes from environment variables or the desktop's settings file,
// which belong to the whole process or its home folder, so the tests that set them also put them
// back or clear them.
TEST(SafeFileName, NoNameCanLeaveTheFolderOrHideItself) {
  const struct {
    const char* suggested;
    const char* safe;
  } cases[] = {
      {"activity-log-2026-12-14.csv", "activity-log-2026-12-14.csv"},
      {"../../.bashrc", "_._.bashrc"},
      {"/etc/passwd", "_etc_passwd"},
      {"..\\..\\boot.ini", "_._boot.ini"},
      {"bill\n2026\t.csv", "bill_2026_.csv"},
      {"a..b.csv", "a.b.csv"},
      {"...", "download"},
      {"", "download"},
      {"///", "download"},
      {" .hidden.csv ", "hidden.csv"},
      {"Sharma Traders: खाता?.csv", "Sharma Traders_ खाता_.csv"},
      {"x\x7f.csv", "x_.csv"},
  };
  // The results fit this order: separators become underscores, runs of dots shrink to one, and
  // leading dots go. "../../.bashrc" gives ".._.._.bashrc", then "._._.bashrc", then "_._.bashrc".
  // A name with nothing usable left becomes "download".
  for (const auto& c : cases) EXPECT_EQ(safeFileName(c.suggested), c.safe) << c.suggested;

  // Long names are cut on a character boundary and keep their extension.
  std::string longName;
  // Each repetition is four characters of three bytes, so the stem is 1200 bytes. With 4 of the
  // 150 bytes taken by ".csv", 146 remain: 12 whole repetitions fill 144, and a cut at 146 would
  // split the next character.
  for (int i = 0; i < 100; ++i) longName += "खाता";
  const std::string cut = safeFileName(longName + ".csv");
  EXPECT_LE(cut.size(), 150u);
  EXPECT_TRUE(cut.ends_with("खाता.csv")) << cut;
}

struct Downloads : ::testing::Test {
  // The process id and the test's name keep runs side by side out of each other's folder. Nothing
  // creates it here, so saveDownload has to make the missing folders itself.
  fs::path dir = fs::temp_directory_path() / ("brisko-dl-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Runs after a failed assertion too, so neither the folder nor the variable is carried into the
  // next test.
  void TearDown() override {
    fs::remove_all(dir);
    ::unsetenv("BRISKO_DOWNLOADS_DIR");
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

// The number starts at 2 and goes before the extension, or at the end when the name has none.
TEST_F(Downloads, ASecondFileOfTheSameNameIsNumberedNotReplaced) {
  auto first = saveDownload(dir / "Downloads", "log.csv", "a,b\n");
  auto second = saveDownload(dir / "Downloads", "log.csv", "c,d\n");
  auto noExt = saveDownload(dir / "Downloads", "notes", "x");
  auto noExt2 = saveDownload(dir / "Downloads", "notes", "y");
  ASSERT_TRUE(first.ok() && second.ok() && noExt.ok() && noExt2.ok());
  EXPECT_EQ(first.value(), dir / "Downloads" / "log.csv");
  EXPECT_EQ(second.value(), dir / "Downloads" / "log (2).csv");
  EXPECT_EQ(noExt2.value(), dir / "Downloads" / "notes (2)");
  // Read only after the second save, which shows that the first file kept its content.
  EXPECT_EQ(read(first.value()), "a,b\n");
  EXPECT_EQ(read(second.value()), "c,d\n");

  // A link planted under the name is not followed.
  fs::create_symlink("/tmp/brisko-should-not-exist", dir / "Downloads" / "trap.csv");
  // The link's target does not exist, so a check that follows links would call the name free, and
  // writing through it would create the target. The name must count as taken because the link
  // itself is there.
  auto trap = saveDownload(dir / "Downloads", "trap.csv", "z");
  ASSERT_TRUE(trap.ok());
  EXPECT_EQ(trap.value(), dir / "Downloads" / "trap (2).csv");
  EXPECT_FALSE(fs::exists("/tmp/brisko-should-not-exist"));
}

TEST_F(Downloads, ThePageSavesThroughTheBridgeOperation) {
  ::setenv("BRISKO_DOWNLOADS_DIR", (dir / "dl").c_str(), 1);
  ManualTimers timers;
  Store store(systemClock(), systemRandom(), timers);
  OpContext ctx{store};
  // Without a third argument the content is taken as plain text, and its line ends must arrive
  // unchanged.
  auto text = operations().call(ctx, "saveDownload", Json{"../audit.csv", "\"a\",\"b\"\r\n"});
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(text.value(), (dir / "dl" / "_audit.csv").string());
  EXPECT_EQ(read(text.value().get<std::string>()), "\"a\",\"b\"\r\n");

  auto binary = operations().call(ctx, "saveDownload", Json{"book.xlsx", "UEsDBA==", "base64"});
  ASSERT_TRUE(binary.ok()) << binary.error();
  EXPECT_EQ(read(binary.value().get<std::string>()), std::string("PK\x03\x04", 4));

  const struct {
    Json args;
    const char* says;
  } refused[] = {
      {Json{"x.bin", "not base64!", "base64"}, "The file's content is not valid base64."},
      {Json{"x.bin", "abc", "zip"}, "The file's encoding must be \"text\" or \"base64\"."},
      {Json{"x.bin", 12}, "The file's content must be text."},
  };
  for (const auto& c : refused) {
    auto r = operations().call(ctx, "saveDownload", c.args);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.says);
  }

  // Only the window hands files over: the command line writes nothing there.
  OpContext commandLine{store, nullptr, nullptr, nullptr, Caller::CommandLine};
  // The store and the folder are the same as above; only the caller differs, so the refusal
  // depends on that alone.
  auto fromCli = operations().call(commandLine, "saveDownload", Json{"cli.txt", "x"});
  ASSERT_FALSE(fromCli.ok());
  EXPECT_EQ(fromCli.error(), "This can only be done in Brisko's window.");
  EXPECT_FALSE(fs::exists(dir / "dl" / "cli.txt"));
}

TEST(DownloadsFolder, FollowsTheDesktopsSetting) {
  const fs::path home = fs::temp_directory_path() / ("brisko-home-" + std::to_string(::getpid()));
  fs::create_directories(home / ".config");
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // downloadsFolder reads them.
  std::ofstream(home / ".config" / "user-dirs.dirs") << "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Neeche\"\n";
  const char* oldHome = std::getenv("HOME");
  // Copied into a string because the pointer from getenv may no longer be valid once setenv
  // changes HOME.
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_DOWNLOAD_DIR");
  ::unsetenv("BRISKO_DOWNLOADS_DIR");
  // The $HOME in the file is replaced by the variable's value. The folder is returned although it
  // does not exist yet.
  EXPECT_EQ(downloadsFolder(), home / "Neeche");
  fs::remove(home / ".config" / "user-dirs.dirs");
  EXPECT_EQ(downloadsFolder(), home / "Downloads");
  ::setenv("HOME", savedHome.c_str(), 1);
  fs::remove_all(home);
}

}  // namespace
}  // namespace brisko
