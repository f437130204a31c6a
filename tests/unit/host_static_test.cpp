// The static front end: which file a request gets, with which type, and
// where the program finds the front end on disk.
#include <gtest/gtest.h>

#include <fstream>

#include "host/static_files.hpp"

namespace brisko {
namespace {

namespace fs = std::filesystem;

// Owns a fresh folder for one test and removes it with its contents at the end of the scope, also
// when a failed ASSERT returns early.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer of its own
    // and not a literal.
    std::string tmpl = (fs::temp_directory_path() / "brisko-static-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // The overload with an error code reports file system errors without throwing; an exception
    // leaving a destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  // Writes `text` to `relative`, creating folders on the way.
  void write(const std::string& relative, const std::string& text) const {
    fs::create_directories((path_ / relative).parent_path());
    // A stream does not create missing folders, hence the step before. The temporary closes at the
    // end of this statement, so the text is in the file before the test goes on.
    std::ofstream(path_ / relative) << text;
  }

 private:
  fs::path path_;
};

// For "/a#b?c" the query cut leaves "/a#b", the fragment cut "/a", and the slash goes last, giving
// "a". Slashes at the end stay, as in "x/y/".
TEST(StaticRequestPath, IsCutAtQueryThenFragmentAndLosesLeadingSlashes) {
  const struct {
    const char* target;
    const char* path;
  } cases[] = {
      {"/", ""},
      {"", ""},
      {"/app.js?v=3#x", "app.js"},
      {"/a#b?c", "a"},
      {"/a?b#c", "a"},
      {"//favicon.ico", "favicon.ico"},
      {"///x/y/", "x/y/"},
      {"/%2e%2e/secret", "%2e%2e/secret"},  // no percent-decoding
      {"?only=query", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(requestFilePath(c.target), c.path) << c.target;
}

// Only the part after the last dot of the last path segment decides: "archive.tar.gz" is looked up
// as gz, and the dot in "folder.js/README" belongs to the folder, so that name has no extension.
// Whatever is not in the table gets application/octet-stream.
TEST(StaticContentType, FollowsTheExtensionExactlyAndInLowerCase) {
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"old.htm", "text/html; charset=utf-8"},
      {"app.js", "text/javascript; charset=utf-8"},
      {"mod.mjs", "text/javascript; charset=utf-8"},
      {"site.css", "text/css; charset=utf-8"},
      {"data.json", "application/json; charset=utf-8"},
      {"app.webmanifest", "application/json; charset=utf-8"},
      {"notes.txt", "text/plain; charset=utf-8"},
      {"logo.svg", "image/svg+xml"},
      {"logo.png", "image/png"},
      {"photo.jpg", "image/jpeg"},
      {"photo.jpeg", "image/jpeg"},
      {"photo.webp", "image/webp"},
      {"favicon.ico", "image/x-icon"},
      {"font.woff", "font/woff"},
      {"font.woff2", "font/woff2"},
      {"font.ttf", "font/ttf"},
      {"clip.mp4", "video/mp4"},
      {"clip.webm", "video/webm"},
      {"bill.pdf", "application/pdf"},
      {"logo.PNG", "application/octet-stream"},
      {"INDEX.HTML", "application/octet-stream"},
      {"README", "application/octet-stream"},
      {"archive.tar.gz", "application/octet-stream"},
      {".htaccess", "application/octet-stream"},
      {"folder.js/README", "application/octet-stream"},
      {"assets/app.3f2a.js", "text/javascript; charset=utf-8"},
  };
  for (const auto& c : cases) EXPECT_EQ(contentTypeFor(c.name), c.type) << c.name;
}

TEST(StaticAnswer, ServesTheFileThenDotHtmlThenFolderIndexThenTheRootPage) {
  TempDir root;
  // Each file has its own text, so the body of an answer shows which lookup step won.
  root.write("index.html", "ROOT");
  root.write("staff.html", "STAFF-HTML");
  root.write("team/index.html", "TEAM-INDEX");
  root.write("both.html", "BOTH-HTML");
  root.write("both/index.html", "BOTH-INDEX");
  root.write("app.js", "JS");
  root.write("favicon.ico", "ICO");
  root.write("logo.PNG", "PNG");
  // Would be served for "/index.html" if the .html step ran before the exact name.
  root.write("index.html.html", "NEVER");
  fs::create_directories(root.path() / "folder.html");  // a directory never counts as the file

  // The check for two dots looks at the path after the query is cut: "/x..y" is refused although
  // it climbs nowhere, while "/ok?next=../up" is just the unknown name "ok" and gets the root
  // page. "/%2e%2e/etc/passwd" stays undecoded, so it too is an unknown name.
  const struct {
    const char* target;
    int status;
    const char* body;
    const char* type;
  } cases[] = {
      {"/", 200, "ROOT", "text/html; charset=utf-8"},
      {"", 200, "ROOT", "text/html; charset=utf-8"},
      {"/staff", 200, "STAFF-HTML", "text/html; charset=utf-8"},
      {"/team", 200, "TEAM-INDEX", "text/html; charset=utf-8"},
      {"/team/", 200, "TEAM-INDEX", "text/html; charset=utf-8"},
      {"/both", 200, "BOTH-HTML", "text/html; charset=utf-8"},
      {"/folder", 200, "ROOT", "text/html; charset=utf-8"},
      {"/no/such/route", 200, "ROOT", "text/html; charset=utf-8"},
      {"/app.js?v=3#x", 200, "JS", "text/javascript; charset=utf-8"},
      {"//favicon.ico", 200, "ICO", "image/x-icon"},
      {"/logo.PNG", 200, "PNG", "application/octet-stream"},
      {"/index.html", 200, "ROOT", "text/html; charset=utf-8"},
      {"/%2e%2e/etc/passwd", 200, "ROOT", "text/html; charset=utf-8"},
      {"/a/../b", 403, "forbidden", "text/plain; charset=UTF-8"},
      {"/..", 403, "forbidden", "text/plain; charset=UTF-8"},
      {"/x..y", 403, "forbidden", "text/plain; charset=UTF-8"},
      {"/ok?next=../up", 200, "ROOT", "text/html; charset=utf-8"},
  };
  for (const auto& c : cases) {
    const StaticAnswer a = answerStaticRequest(root.path(), c.target);
    EXPECT_EQ(a.status, c.status) << c.target;
    EXPECT_EQ(a.body, c.body) << c.target;
    EXPECT_EQ(a.contentType, c.type) << c.target;
    EXPECT_EQ(a.noStore, c.status != 403) << c.target;
  }
}

TEST(StaticAnswer, AFileThatCannotBeReadIsNotFoundWithTheSystemsReason) {
  TempDir root;  // no index.html at all: every fallback fails to read
  // Neither "anything", "anything.html" nor "anything/index.html" exists, so the lookup ends at
  // the root page, and the failure to read that one supplies the reason in the body.
  const StaticAnswer a = answerStaticRequest(root.path(), "/anything");
  EXPECT_EQ(a.status, 404);
  EXPECT_EQ(a.body, "not found: No such file or directory");
  EXPECT_EQ(a.contentType, "text/plain; charset=UTF-8");
  // Unlike the 403 answer, a 404 is marked noStore.
  EXPECT_TRUE(a.noStore);
}

TEST(StaticFolderSearch, TakesTheFirstCandidateInTheProgramFolderBeforeAnyParent) {
  TempDir t;
  const fs::path program = t.path() / "p3" / "p2" / "p1" / "bin";
  fs::create_directories(program);
  t.write("p3/p2/p1/bin/out/index.html", "x");
  t.write("p3/p2/p1/bin/resources/out/index.html", "x");
  t.write("p3/p2/p1/resources/out/index.html", "x");
  // All three places hold an index file at this point; resources/out ranks before out within the
  // same folder.
  EXPECT_EQ(findStaticFolder(nullptr, program), program / "resources/out");

  fs::remove_all(program / "resources");
  // The parent's resources/out still exists and has the better rank, but every candidate of the
  // nearer folder is tried before the search moves up.
  EXPECT_EQ(findStaticFolder(nullptr, program), program / "out");

  fs::remove_all(program / "out");
  EXPECT_EQ(findStaticFolder(nullptr, program), program.parent_path() / "resources/out");
}

TEST(StaticFolderSearch, CandidatesAreTriedInTheirOrder) {
  // Each row removes the winner of the row before it.
  TempDir t;
  const fs::path program = t.path() / "bin";
  // For "." the path is bin/./index.html, which is the index file of the program folder itself.
  for (const char* c : {"resources/out", "resources", "_up_/out", "_up_", "out", "."})
    t.write((fs::path("bin") / c / "index.html").string(), c);
  for (const char* expected : {"resources/out", "resources", "_up_/out", "_up_", "out", "."}) {
    const auto found = findStaticFolder(nullptr, program);
    // Stops the test here, because reading an empty optional below would be undefined.
    ASSERT_TRUE(found.has_value()) << expected;
    // Paths compare element by element, so "bin/." would not equal "bin"; the search returns the
    // program folder without the dot. The string_view makes the test compare text and not
    // pointers.
    const fs::path want = std::string_view(expected) == "." ? program : program / expected;
    EXPECT_EQ(*found, want);
    // Only the index file goes and the folder stays, so the next round also shows that a candidate
    // folder without an index file is passed over.
    fs::remove(want / "index.html");
  }
  // The search has gone on to the parents by now, so this also relies on no front end lying in the
  // folders above.
  EXPECT_FALSE(findStaticFolder(nullptr, program).has_value());
}

TEST(StaticFolderSearch, ReachesTheThirdParentButNotTheFourth) {
  TempDir t;
  // Counted from bin, l1 is the first parent, l2 the second, l3 the third and l4 the fourth.
  const fs::path program = t.path() / "l4" / "l3" / "l2" / "l1" / "bin";
  fs::create_directories(program);
  t.write("l4/out/index.html", "fourth parent");
  EXPECT_FALSE(findStaticFolder(nullptr, program).has_value());
  t.write("l4/l3/out/index.html", "third parent");
  // The file in l4/out is still there, so this result comes from the third parent alone.
  EXPECT_EQ(findStaticFolder(nullptr, program), t.path() / "l4" / "l3" / "out");
}

TEST(StaticFolderSearch, TheOverrideCountsOnlyWhenItHoldsAnIndexFile) {
  TempDir t;
  const fs::path program = t.path() / "bin";
  // The ordinary search finds this one, so a result of bin/out below means that the override was
  // passed over.
  t.write("bin/out/index.html", "x");
  t.write("custom/index.html", "x");
  fs::create_directories(t.path() / "empty");
  fs::create_directories(t.path() / "dirindex" / "index.html");  // a folder named index.html

  const std::string custom = (t.path() / "custom").string();
  const std::string empty = (t.path() / "empty").string();
  const std::string dirIndex = (t.path() / "dirindex").string();
  EXPECT_EQ(findStaticFolder(custom.c_str(), program), t.path() / "custom");
  EXPECT_EQ(findStaticFolder(empty.c_str(), program), program / "out");
  // The name index.html exists here, but as a folder; the override needs a regular file, so the
  // search goes on to the program folder.
  EXPECT_EQ(findStaticFolder(dirIndex.c_str(), program), program / "out");
  EXPECT_EQ(findStaticFolder("", program), program / "out");
  // With no program folder to search, a rejected override leads to no result; it is not handed
  // back as a last resort.
  EXPECT_FALSE(findStaticFolder(empty.c_str(), fs::path()).has_value());
}

}  // namespace
}  // namespace brisko
