// Finding who holds the port from /proc, so only a stale copy of this
// program is ever stopped.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host_process.hpp"
#include "platform/port_owner.hpp"

namespace brisko {
namespace {

// Rows as the kernel prints them on a little-endian machine.
constexpr const char* kTcp =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:0F55 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 111 1 0 100 0 0 10 0\n"
    "   1: 00000000:0F55 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 222 1 0 100 0 0 10 0\n"
    "   2: 0100007F:9932 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 333 1 0 100 0 0 10 0\n"
    "   3: 0100007F:C350 0100007F:0F55 01 00000000:00000000 00:00000000 00000000  1000        0 444 1 0 20 4 30 10 -1\n"
    "   4: 0200007F:0F55 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 555 1 0 100 0 0 10 0\n"
    "   5: 0100007F:0F55 0100007F:C350 01 00000000:00000000 00:00000000 00000000  1000        0 666 1 0 20 4 30 10 -1\n"
    "   6: garbage line\n";

// Each group of eight digits is one 32-bit word with its bytes reversed, so FFFF0000 0100007F
// reads as 00 00 FF FF 7F 00 00 01, the end of the mapped form of 127.0.0.1.
constexpr const char* kTcp6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 00000000000000000000000000000000:0F55 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 777 1 0 100 0 0 10 0\n"
    "   1: 0000000000000000FFFF00000100007F:0F55 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 888 1 0 100 0 0 10 0\n"
    "   2: 00000000000000000000000001000000:0F55 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 999 1 0 100 0 0 10 0\n";

TEST(ProcNetTcp, RowsAreReadWithAddressPortStateUidAndInode) {
  const auto rows = parseProcNetTcp(kTcp, false);
  ASSERT_EQ(rows.size(), 6u);  // the heading and the garbage line are skipped
  // 0100007F is read from its last byte backwards: 7F, 00, 00, 01, which is 127.0.0.1.
  EXPECT_EQ(rows[0].address[0], 127);
  EXPECT_EQ(rows[0].address[3], 1);
  // The port is plain hexadecimal and is not byte-swapped: 0F55 is 15 * 256 + 85 = 3925.
  EXPECT_EQ(rows[0].port, 3925);
  EXPECT_EQ(rows[0].state, kTcpListen);
  EXPECT_EQ(rows[0].uid, 1000u);
  EXPECT_EQ(rows[0].inode, 111u);
  EXPECT_EQ(rows[2].port, 39218);
  // State 01 is an established connection; a listener has 0A.
  EXPECT_EQ(rows[3].state, 1);

  const auto rows6 = parseProcNetTcp(kTcp6, true);
  ASSERT_EQ(rows6.size(), 3u);
  EXPECT_TRUE(rows6[0].ipv6);
  EXPECT_EQ(rows6[1].address[10], 0xFF);
  EXPECT_EQ(rows6[1].address[12], 127);
  EXPECT_EQ(rows6[2].address[15], 1);  // ::1
}

TEST(ProcNetTcp, OnlyListenersOnTheExactPortAndABlockingAddressCount) {
  const auto rows = parseProcNetTcp(kTcp, false);
  const auto rows6 = parseProcNetTcp(kTcp6, true);
  const struct {
    // Rows are held by reference, so both vectors must outlive the table and stay unchanged.
    const TcpSocketRow& row;
    bool blocks;
    const char* why;
  } cases[] = {
      {rows[0], true, "127.0.0.1:3925 listening"},
      {rows[1], true, "0.0.0.0:3925 listening"},
      {rows[2], false, "a listener on another port"},
      {rows[3], false, "a connection to 3925, not a listener"},
      {rows[4], false, "127.0.0.2 does not take 127.0.0.1"},
      {rows[5], false, "an accepted connection on 3925"},
      {rows6[0], true, "[::]:3925"},
      {rows6[1], true, "[::ffff:127.0.0.1]:3925"},
      {rows6[2], false, "[::1]:3925 is IPv6 loopback only"},
  };
  for (const auto& c : cases) EXPECT_EQ(blocksLoopbackBind(c.row, 3925), c.blocks) << c.why;
  // Port 39250 is not port 3925, whatever the text looks like.
  TcpSocketRow other = rows[0];
  // The copy differs from a blocking row in its port alone, so the port must be what changes the
  // answer.
  other.port = 39250;
  EXPECT_FALSE(blocksLoopbackBind(other, 3925));
}

TEST(PortHolders, FindTheListeningProcessAndTellAnotherProgramFromThisOne) {
  // Another program of the same user listens on a port of its choosing.
  testing::ChildProcess other({"/usr/bin/perl", "-MIO::Socket::INET", "-e",
                               "$s = IO::Socket::INET->new(Listen => 5, LocalAddr => '127.0.0.1', "
                               "LocalPort => 0, Proto => 'tcp') or die; $| = 1; print $s->sockport, qq(\\n); sleep 60"});
  // The script prints its port after the socket listens, and $| = 1 pushes the line out at once,
  // so this read also tells that the listener is ready.
  const auto portLine = other.readLine();
  ASSERT_TRUE(portLine.has_value()) << other.errorText();
  const uint16_t port = static_cast<uint16_t>(std::stoi(*portLine));

  const auto holders = findPortHolders(port);
  ASSERT_EQ(holders.size(), 1u);
  ASSERT_TRUE(holders[0].pid.has_value());
  EXPECT_EQ(*holders[0].pid, other.pid());
  EXPECT_TRUE(holders[0].sameUser);
  // The user is the same here, so the program must be told apart by something other than the uid.
  EXPECT_FALSE(holders[0].sameProgram);

  // This process listening: the same user and, trivially, the same program.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in addr is still zero, which lets the system choose a free one.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  // getsockname reads this as the size of the buffer, so it must be set before the call.
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const uint16_t ownPort = ntohs(addr.sin_port);
  const auto own = findPortHolders(ownPort);
  ASSERT_EQ(own.size(), 1u);
  // An empty pid would compare unequal, so no separate check is needed.
  EXPECT_EQ(own[0].pid, ::getpid());
  EXPECT_TRUE(own[0].sameProgram);
  ::close(fd);
  // No connection was made to it, so closing the listener leaves nothing on the port.
  EXPECT_TRUE(findPortHolders(ownPort).empty());
}

}  // namespace
}  // namespace brisko
