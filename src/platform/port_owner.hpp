#pragma once
// Who holds a TCP port on this machine, read from /proc, and freeing the port
// from a stale copy of this program.
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace brisko {

class HostLog;

// One row of /proc/net/tcp or /proc/net/tcp6.
struct TcpSocketRow {
  std::array<uint8_t, 16> address{};  // network byte order; IPv4 uses the first 4 bytes
  bool ipv6 = false;
  uint16_t port = 0;
  int state = 0;  // kernel TCP state; 0x0A is LISTEN
  uint32_t uid = 0;
  uint64_t inode = 0;
};

inline constexpr int kTcpListen = 0x0A;

// Parses the text of /proc/net/tcp (ipv6 false) or /proc/net/tcp6 (ipv6
// true). The heading line and rows that cannot be read are skipped.
std::vector<TcpSocketRow> parseProcNetTcp(std::string_view text, bool ipv6);

// True for a listening socket that stops a bind to 127.0.0.1:`port`: one on
// 127.0.0.1 or 0.0.0.0, or on the IPv6 wildcard or mapped forms of them.
bool blocksLoopbackBind(const TcpSocketRow& row, uint16_t port);

// A process that holds a listening socket on the port.
struct PortHolder {
  uint64_t inode = 0;
  std::optional<pid_t> pid;  // unknown when the socket belongs to a process we cannot inspect
  bool sameUser = false;
  bool sameProgram = false;  // its program file is this program's file
};

// Every listener that stops a bind to 127.0.0.1:`port`, with its process when
// it can be found through /proc/<pid>/fd.
std::vector<PortHolder> findPortHolders(uint16_t port);

// Frees the port from stale copies of this program run by the same user:
// each is asked to end (SIGTERM), and killed if it still holds the port after
// a grace period; logs "freed port {port} from stale pid {pid}". A listener of
// any other program or user is left alone and logged as such.
void freePortFromStaleCopies(uint16_t port, const HostLog& log);

}  // namespace brisko
