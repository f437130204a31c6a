/*
 * Starts the desktop's link opener as a child process with the URL as one argument, and leaves a
 * detached thread to collect it.
 */
#include "platform/open_external.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

extern char** environ;

namespace brisko {

Result<bool> openWithSystemHandler(std::string_view url) {
  std::string program = "xdg-open";
  // The copy supplies the terminating null and the writable characters that argv needs.
  std::string arg(url);
  char* argv[] = {program.data(), arg.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Our standard output may carry the address line for scripts; keep the handler's chatter off it.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The error is the return value, not errno. Success means the child was started, not that the
  // link opened.
  if (err != 0) return Error{std::generic_category().message(err)};
  // Without the wait, the ended child would remain a zombie while this program runs.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace brisko
