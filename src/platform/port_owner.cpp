/*
 * Finds out who listens on a port by joining two views of /proc: the TCP tables give the inode of
 * each listening socket, and the descriptor links of the processes show who holds that inode.
 * Freeing a port walks these holders, signals those that run this program's file under this user,
 * and reads the tables again until the socket is gone. Nothing is cached between calls, so each
 * answer is a snapshot that may be out of date a moment later.
 */
#include "platform/port_owner.hpp"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/host_log.hpp"

namespace brisko {

namespace {

// from_chars stops quietly at the first character that is not a digit, so the end pointer is
// compared too: "1F90" gives 8080, "1F9x" is refused.
bool parseHex(std::string_view text, uint64_t& out) {
  if (text.empty()) return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), out, 16);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool parseDec(std::string_view text, uint64_t& out) {
  if (text.empty()) return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), out, 10);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// The kernel prints each 32-bit word of the address as the hex of the word
// as it sits in memory, so the bytes come back by storing the word again.
bool parseAddress(std::string_view hex, bool ipv6, std::array<uint8_t, 16>& out) {
  const size_t words = ipv6 ? 4 : 1;
  if (hex.size() != words * 8) return false;
  for (size_t w = 0; w < words; ++w) {
    uint64_t word = 0;
    if (!parseHex(hex.substr(w * 8, 8), word)) return false;
    // On a little-endian machine "0100007F" is the number 0x0100007F, whose bytes in memory are 7F
    // 00 00 01, that is 127.0.0.1.
    const uint32_t w32 = static_cast<uint32_t>(word);
    std::memcpy(out.data() + w * 4, &w32, 4);
  }
  return true;
}

// Splits at runs of blanks, so the kernel's column padding yields no empty fields. The pieces
// point into the caller's text and are valid only as long as it is.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Reads to the end instead of asking for the size, which /proc reports as 0. A file that cannot be
// opened gives an empty string.
std::string readFile(const char* path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Device and inode together identify a file, whatever path leads to it; ok tells a failed lookup
// from real numbers.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool ok = false;
};

FileId fileId(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino, true};
}

std::string linkTarget(const std::string& path) {
  char buf[4096];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string s(buf, static_cast<size_t>(n));
  // A program file replaced on disk (an update, a rebuild) reads "<path> (deleted)".
  constexpr std::string_view kDeleted = " (deleted)";
  if (s.size() > kDeleted.size() && s.compare(s.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
    s.resize(s.size() - kDeleted.size());
  return s;
}

// Compares the file itself first, then the path. The path catches a copy started before the
// program file was replaced: its inode differs, but the path is equal once " (deleted)" is cut
// off. An empty path does not match, so two unreadable links are not taken for the same program.
bool isSameProgram(pid_t pid) {
  const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  const FileId theirs = fileId(exe), ours = fileId("/proc/self/exe");
  if (theirs.ok && ours.ok && theirs.dev == ours.dev && theirs.ino == ours.ino) return true;
  const std::string theirPath = linkTarget(exe);
  return !theirPath.empty() && theirPath == linkTarget("/proc/self/exe");
}

bool processOwnedByUs(pid_t pid) {
  struct stat st {};
  // A process that has ended by now counts as not ours, which keeps it from being signalled.
  if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0) return false;
  return st.st_uid == ::getuid();
}

// Maps socket inodes to the processes holding them by reading /proc/<pid>/fd.
std::optional<pid_t> processHoldingSocket(uint64_t inode) {
  const std::string wanted = "socket:[" + std::to_string(inode) + "]";
  DIR* proc = ::opendir("/proc");
  if (!proc) return std::nullopt;
  std::optional<pid_t> found;
  while (dirent* e = ::readdir(proc)) {
    uint64_t pid = 0;
    // Process folders have purely numeric names; entries such as "self" or "net" are passed over.
    if (!parseDec(e->d_name, pid)) continue;
    const std::string fdDir = std::string("/proc/") + e->d_name + "/fd";
    DIR* fds = ::opendir(fdDir.c_str());
    if (!fds) continue;  // another user's process, or gone
    while (dirent* f = ::readdir(fds)) {
      if (f->d_name[0] == '.') continue;
      // The wanted text has at most 29 characters (8, up to 20 digits, 1), so a longer link cut
      // off at 64 cannot match by mistake.
      char buf[64];
      const std::string link = fdDir + "/" + f->d_name;
      const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
      if (n > 0 && std::string_view(buf, static_cast<size_t>(n)) == wanted) {
        found = static_cast<pid_t>(pid);
        break;
      }
    }
    ::closedir(fds);
    // The break above leaves just the inner loop; testing here lets both directories be closed
    // before returning.
    if (found) break;
  }
  ::closedir(proc);
  return found;
}

bool processGone(pid_t pid) {
  // Signal 0 delivers nothing and only checks that the process exists. A refusal for lack of
  // rights means it does, so ESRCH alone counts as gone.
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  // A process that has ended but whose parent has not collected it holds no sockets.
  const std::string stat = readFile(("/proc/" + std::to_string(pid) + "/stat").c_str());
  // The program name stands in parentheses and may contain ')' itself, so the last one is sought.
  // In "12 (a) b) Z 1" the state letter is two places after it.
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// Compares the inode and not just the port, so a new listener that takes the port over is not
// mistaken for the old one.
bool stillListening(uint16_t port, uint64_t inode) {
  for (const auto& holder : findPortHolders(port))
    if (holder.inode == inode) return true;
  return false;
}

// Waits until the process has let go of the socket or ended, at most `limit`.
bool waitForRelease(pid_t pid, uint16_t port, uint64_t inode, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    // Either sign is enough: a copy that has closed its socket but is still saving counts as
    // released, and so is not killed.
    if (processGone(pid) || !stillListening(port, inode)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

std::vector<TcpSocketRow> parseProcNetTcp(std::string_view text, bool ipv6) {
  std::vector<TcpSocketRow> rows;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const auto f = fields(text.substr(pos, end - pos));
    // Advanced before the checks, so that each continue below moves on to the next line.
    pos = end + 1;
    // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...
    if (f.size() < 10 || f[0].empty() || f[0].back() != ':') continue;
    // The field reads like "0100007F:1F90". Unlike the address, the port is an ordinary hex
    // number, here 8080, and needs no byte handling.
    const auto colon = f[1].find(':');
    if (colon == std::string_view::npos) continue;
    TcpSocketRow row;
    row.ipv6 = ipv6;
    uint64_t port = 0, state = 0, uid = 0, inode = 0;
    if (!parseAddress(f[1].substr(0, colon), ipv6, row.address)) continue;
    if (!parseHex(f[1].substr(colon + 1), port) || port > 0xFFFF) continue;
    // The table mixes bases: the state is hex, the uid and inode are decimal.
    if (!parseHex(f[3], state) || !parseDec(f[7], uid) || !parseDec(f[9], inode)) continue;
    row.port = static_cast<uint16_t>(port);
    row.state = static_cast<int>(state);
    row.uid = static_cast<uint32_t>(uid);
    row.inode = inode;
    rows.push_back(row);
  }
  return rows;
}

bool blocksLoopbackBind(const TcpSocketRow& row, uint16_t port) {
  if (row.state != kTcpListen || row.port != port) return false;
  const auto& a = row.address;
  auto ipv4Blocks = [](const uint8_t* v4) {
    const bool any = v4[0] == 0 && v4[1] == 0 && v4[2] == 0 && v4[3] == 0;
    const bool loopback = v4[0] == 127 && v4[1] == 0 && v4[2] == 0 && v4[3] == 1;
    return any || loopback;
  };
  if (!row.ipv6) return ipv4Blocks(a.data());
  bool zeroPrefix = true;
  // Ten zero bytes begin both [::] and the mapped form ::ffff:a.b.c.d. The address ::1 passes this
  // test too but fails the two below, so it does not block.
  for (int i = 0; i < 10; ++i) zeroPrefix = zeroPrefix && a[i] == 0;
  if (!zeroPrefix) return false;
  const bool allZero = a[10] == 0 && a[11] == 0 && a[12] == 0 && a[13] == 0 && a[14] == 0 && a[15] == 0;
  if (allZero) return true;  // [::], which also takes IPv4 unless the socket is IPv6-only
  return a[10] == 0xFF && a[11] == 0xFF && ipv4Blocks(a.data() + 12);
}

std::vector<PortHolder> findPortHolders(uint16_t port) {
  std::vector<PortHolder> holders;
  for (const bool ipv6 : {false, true}) {
    const std::string text = readFile(ipv6 ? "/proc/net/tcp6" : "/proc/net/tcp");
    for (const auto& row : parseProcNetTcp(text, ipv6)) {
      if (!blocksLoopbackBind(row, port)) continue;
      PortHolder h;
      h.inode = row.inode;
      h.pid = processHoldingSocket(row.inode);
      if (h.pid) {
        h.sameUser = processOwnedByUs(*h.pid);
        // The file is compared for this user's processes alone, so sameProgram implies sameUser
        // and callers can test it by itself.
        h.sameProgram = h.sameUser && isSameProgram(*h.pid);
      }
      holders.push_back(h);
    }
  }
  return holders;
}

void freePortFromStaleCopies(uint16_t port, const HostLog& log) {
  const std::string portText = std::to_string(port);
  std::vector<pid_t> handled;  // a process may listen on IPv4 and IPv6 at once
  for (const auto& holder : findPortHolders(port)) {
    if (!holder.pid) {
      log.write("port " + portText + " is held by another program; leaving it alone");
      continue;
    }
    const pid_t pid = *holder.pid;
    // Skips this process, which would otherwise signal itself, and those already dealt with.
    if (pid == ::getpid() || std::find(handled.begin(), handled.end(), pid) != handled.end()) continue;
    // Noted before the program is checked, so a foreign program with two sockets is also logged
    // once.
    handled.push_back(pid);
    if (!holder.sameProgram) {
      log.write("port " + portText + " is held by another program (pid " + std::to_string(pid) +
                "); leaving it alone");
      continue;
    }
    // Ask first so the stale copy can finish its save; force only if it hangs.
    ::kill(pid, SIGTERM);
    // Three seconds for an orderly end, then two after the forced one: about five at most for each
    // stale process.
    if (!waitForRelease(pid, port, holder.inode, std::chrono::seconds(3))) {
      ::kill(pid, SIGKILL);
      (void)waitForRelease(pid, port, holder.inode, std::chrono::seconds(2));
    }
    log.write("freed port " + portText + " from stale pid " + std::to_string(pid));
  }
}

}  // namespace brisko
