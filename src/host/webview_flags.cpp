/*
 * Adds the host's browser flags to what the environment variable already holds, then returns what
 * a fresh read of it gives.
 */
#include "host/webview_flags.hpp"

#include <cstdlib>
#include <cstring>

namespace brisko {

std::string combinedWebviewFlags(const char* current) {
  if (!current) return kWebviewFlagsAdded;
  const char* p = current;
  while (*p && std::strchr(" \t\n\r\f\v", *p)) ++p;
  if (!*p) return kWebviewFlagsAdded;
  return std::string(current) + " " + kWebviewFlagsAdded;
}

std::string applyWebviewFlags() {
  // Built as a separate string before setenv, which may invalidate the pointer getenv returned.
  // Each call appends the flags again, so it is meant to run once.
  const std::string value = combinedWebviewFlags(std::getenv(kWebviewFlagsVariable));
  ::setenv(kWebviewFlagsVariable, value.c_str(), 1);
  const char* back = std::getenv(kWebviewFlagsVariable);
  return back ? back : "";
}

}  // namespace brisko
