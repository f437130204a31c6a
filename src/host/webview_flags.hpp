#pragma once
// The embedded browser's extra flags, passed through the environment so the
// browser process inherits them. The variable keeps its established name so
// the same support notes apply on every system.
#include <string>

namespace brisko {

inline constexpr const char* kWebviewFlagsVariable = "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS";
inline constexpr const char* kWebviewFlagsAdded = "--disable-features=ThirdPartyStoragePartitioning,StorageKey";

// The new value: the current one (untrimmed), one space and our flags when it
// holds anything besides white space; else our flags alone.
std::string combinedWebviewFlags(const char* current);

// Sets the variable for this process and reads it back: the value to log
// ("" when it cannot be read). Main thread, before any other thread starts.
std::string applyWebviewFlags();

}  // namespace brisko
