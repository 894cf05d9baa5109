#include "net/probe_socket.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/icmp6_socket.h"
#include "net/icmp_packet.h"
#include "net/internet_checksum.h"
#include "net/socket_error.h"
#include "net/tick_clock.h"
#include "net/udp_probe_socket.h"
#include "tests/net/hex_bytes.h"
#include "tests/net/socket_test_support.h"

namespace vireo {
namespace {

using testing::Address;
using testing::AwaitReply;
using testing::QueuedBytes;

const uint32_t kLoopback = Address(127, 0, 0, 1);

uint32_t fakeTick = 0;
uint32_t FakeTick() { return fakeTick; }

// Constructs a socket whose identifier comes from the given tick count.
struct TickAt {
  explicit TickAt(uint32_t tick) {
    fakeTick = tick;
    SetTickSourceForTesting(&FakeTick);
  }
  ~TickAt() { SetTickSourceForTesting(nullptr); }
};

TEST(ProbeSocketIdentifier, IsTheLowTickBitsDividedByFifty) {
  const std::pair<uint32_t, uint16_t> cases[] = {
      {1000, 20}, {49, 0}, {50, 1}, {65535, 1310},
      {0x10000 + 1000, 20}, {0xFFFFFFFF, 1310},
  };
  for (const auto& [tick, identifier] : cases) {
    TickAt at(tick);
    ProbeSocket socket;
    EXPECT_EQ(socket.Identifier(), identifier) << tick;
    fakeTick += 5000;  // later ticks do not change it
    EXPECT_EQ(socket.Identifier(), identifier);
  }
}

// A plain raw socket that sees every ICMP datagram, our own requests too.
struct Observer {
  Observer() : handle(socket(AF_INET, SOCK_RAW, IPPROTO_ICMP)) {}
  ~Observer() { close(handle); }
  // The next datagram whose ICMP type is `type`, IP header included.
  std::vector<uint8_t> Next(uint8_t type) {
    std::vector<uint8_t> buffer(2048);
    for (int attempt = 0; attempt < 50; ++attempt) {
      pollfd waiting{handle, POLLIN, 0};
      if (poll(&waiting, 1, 3000) <= 0) break;
      const ssize_t length = recv(handle, buffer.data(), buffer.size(), 0);
      if (length < 28) continue;
      const std::size_t headerLength = (buffer[0] & 0x0F) * 4u;
      if (buffer[headerLength] == type) {
        buffer.resize(static_cast<std::size_t>(length));
        return buffer;
      }
    }
    return {};
  }
  int handle;
};

timeval TimeoutOption(int handle, int option) {
  timeval value{};
  socklen_t length = sizeof value;
  getsockopt(handle, SOL_SOCKET, option, &value, &length);
  return value;
}

int IntOption(int handle, int level, int option) {
  int value = -1;
  socklen_t length = sizeof value;
  getsockopt(handle, level, option, &value, &length);
  return value;
}

TEST(ProbeSocket, OpenSetsOneSecondTimeoutsASendBufferOf20480BytesAndALargeReceiveQueue) {
  RUN_IN_PRIVATE_LOOPBACK([] {
    ProbeSocket socket;
    ASSERT_TRUE(socket.Open()) << LastSocketError();
    for (const int option : {SO_RCVTIMEO, SO_SNDTIMEO}) {
      const timeval timeout = TimeoutOption(socket.Handle(), option);
      EXPECT_EQ(timeout.tv_sec, 1) << option;
      EXPECT_EQ(timeout.tv_usec, 0) << option;
    }
    // Linux reports twice the size asked for (its bookkeeping share).
    EXPECT_EQ(IntOption(socket.Handle(), SOL_SOCKET, SO_SNDBUF), 2 * 20480);
    // Root may go past net.core.rmem_max: a queue that holds a burst.
    EXPECT_EQ(IntOption(socket.Handle(), SOL_SOCKET, SO_RCVBUF), 2 * (1 << 20));
    EXPECT_EQ(IntOption(socket.Handle(), SOL_SOCKET, SO_TIMESTAMPNS), 1);
    EXPECT_EQ(IntOption(socket.Handle(), SOL_SOCKET, SO_BROADCAST), 0);
    ASSERT_TRUE(socket.SendMaskRequest(kLoopback, 1));
    EXPECT_NE(IntOption(socket.Handle(), SOL_SOCKET, SO_BROADCAST), 0);
    EXPECT_EQ(IntOption(socket.Handle(), IPPROTO_IP, IP_TTL), 255);

    UdpProbeSocket udp;
    ASSERT_TRUE(udp.Open()) << LastSocketError();
    const timeval sendTimeout = TimeoutOption(udp.Handle(), SO_SNDTIMEO);
    EXPECT_EQ(sendTimeout.tv_sec, 1);
    EXPECT_EQ(sendTimeout.tv_usec, 0);
    EXPECT_EQ(IntOption(udp.Handle(), SOL_SOCKET, SO_TYPE), SOCK_DGRAM);
    EXPECT_EQ(IntOption(udp.Handle(), SOL_SOCKET, SO_PROTOCOL), IPPROTO_UDP);
  });
}

TEST(ProbeSocket, ReceiveOnAnEmptySocketReportsNothingPending) {
  RUN_IN_PRIVATE_LOOPBACK([] {
    ProbeSocket socket;
    ASSERT_TRUE(socket.Open()) << LastSocketError();
    const ProbeReply nothing{0, kNothingPending, 0, 0, 0, 0};
    ProbeReply reply{1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(socket.ReceiveEchoReply(reply));
    EXPECT_EQ(reply, nothing);
    reply = ProbeReply{1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(socket.ReceiveMaskReply(reply));
    EXPECT_EQ(reply, nothing);
    reply = ProbeReply{1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(socket.ReceiveUdpError(reply));
    EXPECT_EQ(reply, nothing);
  });
}

TEST(ProbeSocket, EchoToLoopbackIsSentAsBuiltAndItsReplyAccepted) {
  RUN_IN_PRIVATE_LOOPBACK([] {
    Observer observer;
    ProbeSocket socket;
    ASSERT_TRUE(socket.Open()) << LastSocketError();
    ASSERT_TRUE(socket.Bind(0, 0)) << LastSocketError();
    // Only the low 16 bits of the sequence travel.
    ASSERT_TRUE(socket.SendEcho(kLoopback, 37, 0x12345, 16))
        << LastSocketError();

    const auto sent = observer.Next(kIcmpEchoRequest);
    ASSERT_EQ(sent.size(), 20u + 8 + 16);
    EXPECT_EQ(sent[8], 37);  // the TTL option took effect
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 20, sent.end()),
              BuildEchoRequest(socket.Identifier(), 0x2345, 16));

    const auto reply = AwaitReply(socket, ClassifyMode::kEcho);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (ProbeReply{kLoopback, 0, 0, 64, 0x2345, 0}));
  });
}

TEST(ProbeSocket, MaskRequestGoesOutWithTtl255) {
  RUN_IN_PRIVATE_LOOPBACK([] {
    Observer observer;
    ProbeSocket socket;
    ASSERT_TRUE(socket.Open()) << LastSocketError();
    ASSERT_TRUE(socket.SendMaskRequest(kLoopback, 9)) << LastSocketError();
    const auto sent = observer.Next(kIcmpMaskRequest);
    ASSERT_EQ(sent.size(), 20u + 12);
    EXPECT_EQ(sent[8], 255);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 20, sent.end()),
              BuildMaskRequest(socket.Identifier(), 9));
    // Linux answers no mask requests; our own request is no reply either.
    ProbeReply reply;
    EXPECT_TRUE(socket.ReceiveMaskReply(reply));
    EXPECT_EQ(reply.type, kNothingPending);
    EXPECT_EQ(QueuedBytes(socket.Handle()), 0);
  });
}

TEST(ProbeSocket, TheKernelKeepsOtherIdentifiersTrafficOffTheQueue) {
  RUN_IN_PRIVATE_LOOPBACK([] {
    std::optional<ProbeSocket> foreignHolder, ownHolder, twinHolder;
    {
      TickAt at(1000);  // identifier 20
      foreignHolder.emplace();
    }
    {
      TickAt at(5000);  // identifier 100, for us and a twin that watches
      ownHolder.emplace();
      twinHolder.emplace();
    }
    ProbeSocket& foreign = *foreignHolder;
    ProbeSocket& own = *ownHolder;
    ProbeSocket& twin = *twinHolder;
    ASSERT_TRUE(foreign.Open() && own.Open() && twin.Open());

    auto sendForeignAndWait = [&] {
      for (uint16_t sequence = 1; sequence <= 3; ++sequence) {
        ASSERT_TRUE(foreign.SendEcho(kLoopback, 64, sequence, 0));
        const auto reply = AwaitReply(foreign, ClassifyMode::kEcho);
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->sequence, sequence);
      }
    };

    // Foreign requests and replies never reach the queue.
    sendForeignAndWait();
    EXPECT_EQ(QueuedBytes(own.Handle()), 0);
    ProbeReply reply;
    EXPECT_TRUE(own.ReceiveEchoReply(reply));
    EXPECT_EQ(reply.type, kNothingPending);

    // Three foreign exchanges ahead of ours: only ours is queued, with the
    // kernel's receive time. The twin shares the identifier, so it sees it.
    sendForeignAndWait();
    ASSERT_TRUE(own.SendEcho(kLoopback, 64, 4, 0));
    const auto seen = AwaitReply(twin, ClassifyMode::kEcho);
    ASSERT_TRUE(seen);
    ASSERT_EQ(seen->sequence, 4);
    EXPECT_TRUE(own.ReceiveEchoReply(reply));
    EXPECT_EQ(reply, (ProbeReply{kLoopback, 0, 0, 64, 4, 0}));
    EXPECT_GT(reply.arrivalNs, 0);
    EXPECT_EQ(QueuedBytes(own.Handle()), 0);
  });
}

// An error quoting an echo request: IPv4 header of the quote, then the
// request's first eight bytes with this identifier.
std::vector<uint8_t> TimeExceededQuoting(uint16_t identifier, uint16_t sequence) {
  std::vector<uint8_t> message = {11, 0, 0, 0, 0, 0, 0, 0,
                                  0x45, 0, 0, 28, 0, 1, 0x40, 0, 1, 1, 0, 0, 127, 0, 0, 1, 127, 0, 0, 9,
                                  8, 0, 0, 0, static_cast<uint8_t>(identifier >> 8),
                                  static_cast<uint8_t>(identifier), static_cast<uint8_t>(sequence >> 8),
                                  static_cast<uint8_t>(sequence)};
  const uint16_t sum = InternetChecksum(message.data(), message.size());
  message[2] = static_cast<uint8_t>(sum >> 8);
  message[3] = static_cast<uint8_t>(sum);
  return message;
}

// Errors about other sockets' echoes take no queue space either: the
// kernel's filter reads the identifier inside the quote.
TEST(ProbeSocket, TheKernelKeepsErrorsAboutOtherEchoesOffTheQueue) {
  RUN_IN_PRIVATE_LOOPBACK([] {
    TickAt at(5000);  // identifier 100
    ProbeSocket own;
    ASSERT_TRUE(own.Open());
    const int sender = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    ASSERT_GE(sender, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = kLoopback;
    for (const uint16_t identifier : {uint16_t{20}, uint16_t{101}, uint16_t{100}}) {
      const std::vector<uint8_t> error = TimeExceededQuoting(identifier, 7);
      ASSERT_EQ(sendto(sender, error.data(), error.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
                static_cast<ssize_t>(error.size()));
      pollfd waiting{own.Handle(), POLLIN, 0};
      EXPECT_EQ(poll(&waiting, 1, identifier == 100 ? 3000 : 200), identifier == 100 ? 1 : 0) << identifier;
    }
    ProbeReply reply;
    ASSERT_TRUE(own.ReceiveEchoReply(reply));
    EXPECT_EQ(reply.type, 11);
    EXPECT_EQ(reply.sequence, 7);
    EXPECT_EQ(QueuedBytes(own.Handle()), 0);
    close(sender);
  });
}

// The raw ICMPv6 socket sees the host's neighbour discovery and every other
// ICMPv6 message; its kernel filter keeps all but replies and errors away.
TEST(Icmp6Socket, TheKernelKeepsOtherIcmp6MessagesOffTheQueue) {
  RUN_IN_PRIVATE_LOOPBACK([] {
    Icmp6Socket own;
    ASSERT_TRUE(own.Open());
    const int sender = socket(AF_INET6, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMPV6);
    ASSERT_GE(sender, 0);
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_addr = in6addr_loopback;
    // A router solicitation, a multicast listener query and a private type
    // kept out; an error let in.
    for (const uint8_t type : {uint8_t{133}, uint8_t{130}, uint8_t{200}, uint8_t{1}}) {
      std::vector<uint8_t> message(8 + 48, 0);
      message[0] = type;
      message[8] = 0x60;  // an error's quote starts with an IPv6 header
      ASSERT_EQ(sendto(sender, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
                static_cast<ssize_t>(message.size()))
          << std::strerror(errno);
      pollfd waiting{own.Handle(), POLLIN, 0};
      EXPECT_EQ(poll(&waiting, 1, type == 1 ? 3000 : 200), type == 1 ? 1 : 0) << int(type);
    }
    close(sender);
  });
}

TEST(ProbeSocket, FailuresLeaveWinsockCodesThatCloseKeeps) {
  RUN_IN_PRIVATE_LOOPBACK([] {
    ProbeSocket socket;
    ProbeReply reply;
    EXPECT_FALSE(socket.ReceiveEchoReply(reply));  // never opened
    EXPECT_EQ(LastSocketError(), 10009);           // WSAEBADF

    ASSERT_TRUE(socket.Open());
    // Only lo exists here: no route, nothing leaves the namespace.
    EXPECT_FALSE(socket.SendEcho(Address(198, 18, 0, 1), 64, 1, 0));
    EXPECT_EQ(LastSocketError(), 10051);  // WSAENETUNREACH
    socket.Close();
    EXPECT_EQ(LastSocketError(), 10051);
    EXPECT_EQ(socket.Handle(), -1);

    ASSERT_TRUE(socket.Open());
    EXPECT_FALSE(socket.SendEcho(kLoopback, 0, 1, 0));  // TTL 0 is refused
    EXPECT_EQ(LastSocketError(), 10022);                // WSAEINVAL
    EXPECT_FALSE(socket.SendEcho(kLoopback, 64, 1, kMaxEchoPayload + 1));
    EXPECT_EQ(LastSocketError(), 10040);                // WSAEMSGSIZE
    EXPECT_TRUE(socket.SendEcho(kLoopback, 64, 1, kMaxEchoPayload));
  });
}

TEST(UdpProbeSocket, PortUnreachableComesBackInUdpErrorMode) {
  RUN_IN_PRIVATE_LOOPBACK([] {
    ProbeSocket icmp;
    UdpProbeSocket udp;
    ASSERT_TRUE(icmp.Open());
    ASSERT_TRUE(udp.Open()) << LastSocketError();
    ASSERT_TRUE(udp.Bind(kLoopback, 0)) << LastSocketError();
    const uint16_t localPort = udp.LocalPort();
    ASSERT_NE(localPort, 0);
    ASSERT_TRUE(icmp.FilterUdpErrors(localPort)) << LastSocketError();

    // An error quoting another socket's datagram never reaches the queue; a
    // socket filtered for that socket's port sees it arrive.
    ProbeSocket otherIcmp;
    UdpProbeSocket other;
    ASSERT_TRUE(otherIcmp.Open() && other.Open() && other.Bind(kLoopback, 0));
    ASSERT_TRUE(otherIcmp.FilterUdpErrors(other.LocalPort()));
    ASSERT_TRUE(other.SendUdpProbe(kLoopback, 33434, 64, 8));
    ASSERT_TRUE(AwaitReply(otherIcmp, ClassifyMode::kUdpError));
    EXPECT_EQ(QueuedBytes(icmp.Handle()), 0);

    // Nothing listens on 33434 in this namespace.
    ASSERT_TRUE(udp.SendUdpProbe(kLoopback, 33434, 64, 8));
    const auto reply = AwaitReply(icmp, ClassifyMode::kUdpError);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (ProbeReply{kLoopback, 3, 3, 64, localPort, 33434}));
  });
}

TEST(UdpProbeSocket, RefusesWhatItCannotSendAndKeepsTheCodeOnClose) {
  RUN_IN_PRIVATE_LOOPBACK([] {
    UdpProbeSocket udp;
    EXPECT_EQ(udp.LocalPort(), 0);  // not open
    ASSERT_TRUE(udp.Open());
    EXPECT_FALSE(udp.SendUdpProbe(kLoopback, 33434, 64, 1025));
    EXPECT_EQ(LastSocketError(), 10040);  // beyond the zero buffer
    // Only the low 16 bits of the length count.
    EXPECT_TRUE(udp.SendUdpProbe(kLoopback, 33434, 64, 0x10000 + 8));
    EXPECT_TRUE(udp.SendUdpProbe(kLoopback, 33434, 64, 0));
    EXPECT_FALSE(udp.SendUdpProbe(kLoopback, 33434, 0, 8));
    EXPECT_EQ(LastSocketError(), 10022);
    udp.Close();
    EXPECT_EQ(LastSocketError(), 10022);
    EXPECT_EQ(udp.Handle(), -1);
  });
}

}  // namespace
}  // namespace vireo
