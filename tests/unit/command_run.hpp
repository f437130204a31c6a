#pragma once
// Runs a command through the shell, as the tests run node scripts and the
// real program: its standard output and exit code.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace brisko {

struct CommandRun {
  int exitCode;     // -1 when the command could not start or did not exit by itself
  std::string out;  // standard output (fold stderr in with 2>&1 in the command)
};

inline CommandRun runCommand(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, ""};
  std::string out;
  char chunk[65536];
  while (size_t n = fread(chunk, 1, sizeof chunk, p)) out.append(chunk, n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace brisko
