/*
 * Finds the folder of the built front end and turns request targets into answers read from it. At
 * startup findStaticFolder picks a root by looking for an index.html. For a request,
 * answerStaticRequest cleans the target with requestFilePath, tries a few file names under that
 * root, reads the chosen file whole into memory and labels it with contentTypeFor. No state is
 * kept between calls, so a changed file on disk shows up in the next answer.
 */
#include "host/static_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace brisko {

namespace {

bool isFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

// Reads the whole file; on failure the reason as the system words it.
bool readWholeFile(const std::filesystem::path& p, std::string& out, std::string& reason) {
  // O_CLOEXEC keeps the descriptor out of a program that another thread may launch while the file
  // is open.
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::generic_category().message(errno);
    return false;
  }
  // Cleared only once the open has worked, so a failed open leaves the caller's text as it was. A
  // read error further on can leave part of the file in it, so the text counts only when the
  // result is true.
  out.clear();
  char buf[64 * 1024];
  for (;;) {
    // One read may bring fewer bytes than asked for, so the loop runs until read reports 0, the
    // end of the file.
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      // A signal cut the call short before it read anything; the same read is simply tried again.
      if (errno == EINTR) continue;
      // Worded before the close, which could overwrite errno.
      reason = std::generic_category().message(errno);
      ::close(fd);
      return false;
    }
    // Appended by count, not as a C string, so zero bytes inside pictures and fonts are kept.
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace

bool isStaticFolder(const std::filesystem::path& folder) { return isFile(folder / "index.html"); }

std::optional<std::filesystem::path> findStaticFolder(const char* overrideFolder,
                                                      const std::filesystem::path& programFolder) {
  // An override without an index.html is passed over without an error, and the search near the
  // program goes on.
  if (overrideFolder && *overrideFolder && isStaticFolder(overrideFolder)) return std::filesystem::path(overrideFolder);
  // Joining a candidate to an empty path would give a relative one, and the search would then
  // depend on the working directory.
  if (programFolder.empty()) return std::nullopt;
  std::filesystem::path folder = programFolder;
  // Level 0 is the program's own folder, so up to four folders are tried: from /opt/app/bin these
  // are /opt/app/bin, /opt/app, /opt and /. All candidates of a nearer folder are tried before its
  // parent.
  for (int level = 0; level <= kStaticParentLevels; ++level) {
    for (const char* candidate : kStaticCandidates) {
      // "." stands for the folder itself and is not joined, so the path returned does not end in
      // "/.".
      const auto dir = std::string_view(candidate) == "." ? folder : folder / candidate;
      if (isStaticFolder(dir)) return dir;
    }
    // The root directory is its own parent, and a bare relative name has none; without this stop
    // the root would be searched again at each level left.
    if (!folder.has_parent_path() || folder.parent_path() == folder) break;
    folder = folder.parent_path();
  }
  return std::nullopt;
}

// "//app.js?v=2#top" becomes "app.js", and "/" becomes an empty string, which answerStaticRequest
// takes as the root page. Removing the leading slashes also matters for joining: std::filesystem
// drops the left side when the right side is an absolute path.
std::string requestFilePath(std::string_view target) {
  if (auto q = target.find('?'); q != std::string_view::npos) target = target.substr(0, q);
  if (auto h = target.find('#'); h != std::string_view::npos) target = target.substr(0, h);
  while (!target.empty() && target.front() == '/') target.remove_prefix(1);
  return std::string(target);
}

std::string_view contentTypeFor(std::string_view fileName) {
  // The folders go first, so that a dot in one of them is not taken for an extension:
  // "v1.2/readme" has none.
  if (auto slash = fileName.rfind('/'); slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  const auto dot = fileName.rfind('.');
  // A leading dot alone starts a hidden name, not an extension, so ".profile" gets the general
  // type.
  if (dot == std::string_view::npos || dot == 0) return "application/octet-stream";
  // Only the part after the last dot counts: "app.min.js" gives js.
  const std::string_view ext = fileName.substr(dot + 1);
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json; charset=utf-8"},
      {"webmanifest", "application/json; charset=utf-8"},
      {"txt", "text/plain; charset=utf-8"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"mp4", "video/mp4"},
      {"webm", "video/webm"},
      {"pdf", "application/pdf"},
  };
  for (const auto& [e, type] : kTypes)
    if (e == ext) return type;
  return "application/octet-stream";
}

StaticAnswer answerStaticRequest(const std::filesystem::path& root, std::string_view target) {
  // The query is cut off before the check below, so dots in it do no harm to a request. Within the
  // path two adjacent dots are refused wherever they stand, even in a name such as "a..b.js".
  const std::string path = requestFilePath(target);
  // A NUL would cut the name short at the system call, so it is refused with the dots.
  if (path.find("..") != std::string::npos || path.find('\0') != std::string::npos)
    return {403, "text/plain; charset=UTF-8", "forbidden", false};

  // The fallback when nothing below matches: an unknown path, even one like "missing.png", is
  // answered with the root page and status 200.
  std::filesystem::path file = root / "index.html";
  if (!path.empty()) {
    const std::filesystem::path asIs = root / path;
    const std::filesystem::path withHtml = root / (path + ".html");
    const std::filesystem::path folderIndex = asIs / "index.html";
    // The order decides when several exist. For "items" beside both items.html and a folder items,
    // the folder is not a regular file, so items.html wins over items/index.html.
    if (isFile(asIs)) file = asIs;
    else if (isFile(withHtml)) file = withHtml;
    else if (isFile(folderIndex)) file = folderIndex;
  }

  StaticAnswer answer;
  std::string reason;
  // Status 404 comes only from here, when the chosen file or the fallback page cannot be read.
  if (!readWholeFile(file, answer.body, reason))
    return {404, "text/plain; charset=UTF-8", "not found: " + reason, true};
  // The type follows the file that was found, not the request, so "/items" answered from
  // items.html is sent as HTML.
  answer.contentType = std::string(contentTypeFor(file.filename().string()));
  return answer;
}

}  // namespace brisko
