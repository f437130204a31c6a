#pragma once
// Where the program lives and where it keeps its data, on this operating system.
#include <filesystem>

namespace brisko {

// The data folder: $APPDATA/BriskoHQ when APPDATA is set, else
// $XDG_DATA_HOME/BriskoHQ, else $HOME/.local/share/BriskoHQ. Empty when none
// of these variables is set (the log then writes nothing). Never created here.
std::filesystem::path defaultDataFolder();

// The running program's own file, with links resolved; empty when the system
// does not tell it.
std::filesystem::path programFile();

}  // namespace brisko
