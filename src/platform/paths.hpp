#pragma once
// Where the program lives and where it keeps its data, on this operating system.
#include <filesystem>

#include "core/result.hpp"

namespace brisko {

// The data folder: $APPDATA/BriskoHQ when APPDATA is set, else
// $XDG_DATA_HOME/BriskoHQ, else $HOME/.local/share/BriskoHQ. Empty when none
// of these variables is set (the log then writes nothing). Never created here.
std::filesystem::path defaultDataFolder();

// Makes the data folder private to this user: created if missing, the folder
// 0700 and the files directly in it (database, its journal files, the log)
// 0600, so no other local user can copy the vault to guess the PIN offline.
// Links are left alone. Error: what could not be done, in a sentence.
Result<bool> makeDataFolderPrivate(const std::filesystem::path& folder);

// The running program's own file, with links resolved; empty when the system
// does not tell it.
std::filesystem::path programFile();

}  // namespace brisko
