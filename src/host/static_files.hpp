#pragma once
// The static front end on disk and the rules for answering a request from it.
// Pure functions over the file system; the HTTP server applies them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brisko {

// The folders tried inside the program's folder and each of its parents, in order.
inline constexpr const char* kStaticCandidates[] = {"resources/out", "resources", "_up_/out", "_up_", "out", "."};
// The program's own folder and at most this many parents are searched.
inline constexpr int kStaticParentLevels = 3;

// True when `folder` holds a file (not a directory) named index.html at its top.
bool isStaticFolder(const std::filesystem::path& folder);

// The folder of the built front end: `overrideFolder` (TANDORA_STATIC_DIR)
// when it is set and qualifies, else the first candidate that qualifies in the
// program's folder, then in each parent up to kStaticParentLevels. Nothing
// when no folder qualifies or the program's folder is unknown (empty).
std::optional<std::filesystem::path> findStaticFolder(const char* overrideFolder,
                                                      const std::filesystem::path& programFolder);

// The file path a request target names: cut at the first "?", then at the
// first "#", leading "/" removed. No percent-decoding.
std::string requestFilePath(std::string_view target);

// Content-Type by the file name's extension, compared exactly (lower case);
// anything unlisted is application/octet-stream.
std::string_view contentTypeFor(std::string_view fileName);

struct StaticAnswer {
  int status = 200;
  std::string contentType;
  std::string body;
  bool noStore = true;  // send Cache-Control: no-store
};

// Answers a request target from the static folder `root`: 403 "forbidden"
// for a path with "..", the file itself, the file with ".html", the folder's
// index.html, else the root index.html (the page routes by itself); 404
// "not found: <reason>" when the file cannot be read.
StaticAnswer answerStaticRequest(const std::filesystem::path& root, std::string_view target);

}  // namespace brisko
