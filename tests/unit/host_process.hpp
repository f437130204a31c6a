/*
 * Copies the caller's environment with changes, starts the child on two pipes, and then lets a
 * test pull text and the exit code from it step by step. Reads go through a buffer for each pipe,
 * so text that arrives beyond the wanted line waits for the next call. waitExit notes that the
 * child has been collected; the destructor looks at that note and kills and collects a child that
 * is still unaccounted for. A failed start throws nothing and leaves the pid at -1.
 */
#pragma once
// Test helper: runs a program as a child with pipes on its standard output
// and error, reads its lines with a time limit, and ends it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program, and it must stand outside the namespace to name
// the C library's variable.
extern char** environ;

namespace brisko::testing {

class ChildProcess {
 public:
  // Starts `argv[0]` (a path) with `argv`; `env` entries replace or add
  // variables, and names in `unset` are removed.
  ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
               const std::vector<std::string>& unset = {}) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
      // The cut is at the first equals sign, so A=b=c gives the name A and the value b=c.
      const char* eq = std::strchr(*e, '=');
      if (eq) vars[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    for (const auto& name : unset) vars.erase(name);
    // Applied after the removals, so a name in both lists ends up set.
    for (const auto& [k, v] : env) vars[k] = v;
    std::vector<std::string> envText;
    for (const auto& [k, v] : vars) envText.push_back(k + "=" + v);
    std::vector<char*> envp, args;
    // Pointers are taken once the list is complete, since growing it could move the strings.
    for (auto& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);
    argvText_ = argv;
    for (auto& s : argvText_) args.push_back(s.data());
    args.push_back(nullptr);

    int out[2], err[2];
    // The child keeps just the copies made by dup2 below, as those do not carry O_CLOEXEC. A write
    // end left open elsewhere would keep end of file from arriving.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
    if (rc != 0) pid_ = -1;
  }

  ~ChildProcess() {
    // A collected pid may already belong to another process, and kill with -1 would reach far more
    // than one.
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    ::close(outFd_);
    ::close(errFd_);
  }

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // The next line of standard output, or nothing when none comes in time.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    return readLineFrom(outFd_, outBuf_, timeout);
  }

  // Everything on standard error so far (waits up to `timeout` for it to close).
  std::string errorText(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    // A living child normally keeps this pipe open, so the call then takes the full timeout. Text
    // from earlier calls stays in errBuf_ and is returned again.
    drain(errFd_, errBuf_, timeout);
    return errBuf_;
  }

  // Waits for the process to end; its exit code, or nothing when it is still running.
  std::optional<int> waitExit(std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    if (exited_) return exitCode_;
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        exited_ = true;
        // A child ended by a signal reports as in a shell: SIGKILL, which is 9, gives 137.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exitCode_;
      }
      // The clock is looked at after waitpid, so a timeout of zero still makes one check.
      if (std::chrono::steady_clock::now() >= until) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  void signal(int sig) const { ::kill(pid_, sig); }

 private:
  static std::optional<std::string> readLineFrom(int fd, std::string& buf, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // The buffer comes first, so several lines read in one chunk are given out one by one
      // without a new read.
      if (auto nl = buf.find('\n'); nl != std::string::npos) {
        std::string line = buf.substr(0, nl);
        buf.erase(0, nl + 1);
        return line;
      }
      // Measured to a fixed end, so a line that trickles in cannot stretch the wait.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      // At end of output an unfinished last line stays in the buffer and is not returned.
      if (n <= 0) return std::nullopt;
      buf.append(chunk, static_cast<size_t>(n));
    }
  }

  static void drain(int fd, std::string& buf, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
      char chunk[4096];
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n <= 0) return;
      buf.append(chunk, static_cast<size_t>(n));
    }
  }

  std::vector<std::string> argvText_;
  pid_t pid_ = -1;
  int outFd_ = -1, errFd_ = -1;
  std::string outBuf_, errBuf_;
  bool exited_ = false;
  int exitCode_ = 0;
};

}  // namespace brisko::testing
