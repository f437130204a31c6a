/*
 * Lets one copy of the program run per user and data folder. acquire() binds a socket name derived
 * from both: success makes this process the first, while a name in use leads it to connect to the
 * holder, ask it to raise its window and report that it handed over. The first copy then calls
 * serve(), whose thread answers such requests until stop() wakes it through a pipe and joins it.
 * The kernel frees an abstract name when its socket closes, so a crash leaves nothing to clean up.
 */
#include "platform/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <system_error>
#include <utility>

namespace brisko {

namespace {

// The line feed ends the message; without it the reader would wait for its time-out.
constexpr std::string_view kRaise = "raise\n";
constexpr std::string_view kAck = "ok\n";

// Two separate processes must reach the same value for the same folder, which a fixed algorithm
// (64-bit FNV-1a) ensures and std::hash does not promise.
uint64_t fnv1a(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

socklen_t abstractAddress(const std::string& name, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // sun_path[0] stays 0: the abstract namespace.
  const size_t n = std::min(name.size(), sizeof addr.sun_path - 1);
  std::memcpy(addr.sun_path + 1, name.data(), n);
  // In the abstract namespace each byte within the given length belongs to the name, zeros
  // included. The length therefore stops at the name's end, and bind and connect must use the same
  // one.
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

// Abstract names have no file permissions, so other local users can bind or connect to them. The
// kernel supplies the peer's uid here; the peer does not state it.
bool peerIsUs(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// Reads until a line feed, `limit` bytes or the time is up.
std::string readLine(int fd, std::chrono::milliseconds timeout, size_t limit = 64) {
  std::string got;
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (got.size() < limit && got.find('\n') == std::string::npos) {
    // Recomputed on each turn, so a peer that sends one byte at a time cannot stretch the total
    // wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[64];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

bool sendAll(int fd, std::string_view text) {
  while (!text.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return; the default SIGPIPE would end the
    // program. A partial send is continued with the rest.
    const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string errnoText(int err) { return std::generic_category().message(err); }

}  // namespace

std::string singleInstanceName(const std::filesystem::path& dataFolder, unsigned uid) {
  std::error_code ec;
  // Relative paths and links that lead to the same folder must give the same name. The weak form
  // also accepts a folder that does not exist yet.
  auto canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(dataFolder, ec), ec);
  if (ec) canonical = dataFolder;
  if (!canonical.has_filename() && canonical.has_parent_path()) canonical = canonical.parent_path();  // "a/" is "a"
  // Sixteen hex digits and the terminating null.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(canonical.string())));
  return "brisko-instance-" + std::to_string(uid) + "-" + hex;
}

// Returns an object in every outcome. On failure problem_ holds the sentence and role_ keeps its
// initial value, so callers need to look at both.
std::unique_ptr<SingleInstance> SingleInstance::acquire(const std::filesystem::path& dataFolder) {
  std::unique_ptr<SingleInstance> guard(new SingleInstance());
  sockaddr_un addr{};
  const socklen_t addrLen = abstractAddress(singleInstanceName(dataFolder, ::getuid()), addr);

  // The running copy may be just starting (bound, not yet listening) or just
  // ending (no longer accepting); try for a short while before giving up.
  for (int attempt = 0; attempt < 60; ++attempt) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      guard->problem_ = "The single-instance socket could not be made: " + errnoText(errno) + ".";
      return guard;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), addrLen) == 0) {
      if (::listen(fd, 8) == 0) {
        guard->listenFd_ = fd;
        guard->role_ = Role::First;
        return guard;
      }
      guard->problem_ = "The single-instance socket could not listen: " + errnoText(errno) + ".";
      ::close(fd);
      return guard;
    }
    // Saved at once, because close() may overwrite errno.
    const int bindErr = errno;
    ::close(fd);
    if (bindErr != EADDRINUSE) {
      guard->problem_ = "The single-instance socket could not be bound: " + errnoText(bindErr) + ".";
      return guard;
    }

    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client >= 0 && ::connect(client, reinterpret_cast<sockaddr*>(&addr), addrLen) == 0) {
      if (!peerIsUs(client)) {
        ::close(client);
        guard->problem_ = "Another user holds this program's single-instance name.";
        return guard;
      }
      // The holder acknowledges after its raise callback has returned, so an answer means the
      // request was carried out. A missing answer after ten seconds changes nothing: the other
      // copy exists, and this one still steps aside.
      if (sendAll(client, kRaise)) (void)readLine(client, std::chrono::seconds(10));
      ::close(client);
      guard->role_ = Role::HandedOver;
      return guard;
    }
    // Each failed round sleeps 50 ms, so 60 attempts last about three seconds. The next round
    // starts with bind again and takes the name if the holder has ended meanwhile.
    if (client >= 0) ::close(client);
    ::usleep(50'000);
  }
  guard->problem_ = "The running copy of the program did not answer.";
  return guard;
}

// The callback runs on the serving thread, so it must be fit to be called from there. It must not
// call stop(), since a thread cannot join itself. A second call while the thread exists does
// nothing.
void SingleInstance::serve(std::function<void()> onRaise) {
  if (role_ != Role::First || thread_.joinable()) return;
  if (::pipe2(wakeFds_, O_CLOEXEC) != 0) return;
  thread_ = std::thread([this, onRaise = std::move(onRaise)] {
    for (;;) {
      pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Looked at before the listening socket, so a stop request wins over waiting connections.
      if (p[1].revents) return;
      if (!(p[0].revents & POLLIN)) continue;
      const int conn = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) continue;
      // Connections are served one by one, and a silent peer holds up the next one, or stop(), for
      // up to two seconds. The comparison covers the whole text, so extra bytes after the line
      // feed make it fail.
      if (peerIsUs(conn) && readLine(conn, std::chrono::seconds(2)) == kRaise) {
        onRaise();
        (void)sendAll(conn, kAck);
      }
      ::close(conn);
    }
  });
}

void SingleInstance::stop() {
  if (thread_.joinable()) {
    (void)!::write(wakeFds_[1], "x", 1);
    // The thread still polls these descriptors, so it has to end before they are closed.
    thread_.join();
  }
  // Resetting each descriptor to -1 lets the destructor call stop() again without closing a number
  // that may have been reused.
  for (int& fd : wakeFds_)
    if (fd >= 0) ::close(std::exchange(fd, -1));
  if (listenFd_ >= 0) ::close(std::exchange(listenFd_, -1));
}

SingleInstance::~SingleInstance() { stop(); }

}  // namespace brisko
