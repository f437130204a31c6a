#pragma once
// Files the page hands over for keeping (an exported CSV, later workbooks and
// PDFs): saved into the user's Downloads folder under a name that cannot
// leave it or overwrite anything.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace brisko {

// BRISKO_DOWNLOADS_DIR when set (tests), else XDG_DOWNLOAD_DIR from the
// environment or ~/.config/user-dirs.dirs, else ~/Downloads. Empty when no
// home folder is known.
std::filesystem::path downloadsFolder();

// The name as a plain file name: no path separators, no "..", no control or
// reserved characters, no leading dots or trailing spaces, at most 150 bytes
// of UTF-8 with the extension kept. Nothing usable left gives "download".
std::string safeFileName(std::string_view suggested);

// Writes `bytes` into `folder` (created if missing) as safeFileName(name),
// adding " (2)", " (3)" … before the extension rather than replacing a file
// already there. Gives the full path written, or an English sentence.
Result<std::filesystem::path> saveDownload(const std::filesystem::path& folder, std::string_view name,
                                           std::string_view bytes);

}  // namespace brisko
