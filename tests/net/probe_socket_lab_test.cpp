// Probe sockets against real kernels routing in the network lab.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "lab_network.h"
#include "net/icmp_packet.h"
#include "net/internet_checksum.h"
#include "net/probe_socket.h"
#include "net/socket_error.h"
#include "net/udp_probe_socket.h"
#include "tests/net/socket_test_support.h"

namespace vireo {
namespace {

using testing::AwaitReply;

TEST(ProbeSocketLab, EchoWithShortTtlDiesAtEachRouterInTurn) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const auto inside = chain.lab.Enter(chain.client);
  ProbeSocket socket;
  ASSERT_TRUE(socket.Open()) << LastSocketError();
  ASSERT_TRUE(socket.Bind(lab::Address(chain.clientAddress), 0));
  const uint32_t target = lab::Address(chain.targetAddress);

  ASSERT_TRUE(socket.SendEcho(target, 1, 77, 0)) << LastSocketError();
  auto reply = AwaitReply(socket, ClassifyMode::kEcho);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->type, 11);
  EXPECT_EQ(reply->code, 0);
  EXPECT_EQ(reply->responder, lab::Address(chain.router1Address));
  EXPECT_EQ(reply->sequence, 77);
  EXPECT_EQ(reply->extra, 1u);  // the quoted header still carries TTL 1

  ASSERT_TRUE(socket.SendEcho(target, 2, 78, 0));
  reply = AwaitReply(socket, ClassifyMode::kEcho);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->type, 11);
  EXPECT_EQ(reply->responder, lab::Address(chain.router2Address));
  EXPECT_EQ(reply->sequence, 78);

  ASSERT_TRUE(socket.SendEcho(target, 3, 79, 32));
  reply = AwaitReply(socket, ClassifyMode::kEcho);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (ProbeReply{target, 0, 0, 62, 79, 0}));  // two hops
}

TEST(ProbeSocketLab, UdpProbeErrorsNameTheProbesPorts) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const auto inside = chain.lab.Enter(chain.client);
  ProbeSocket icmp;
  UdpProbeSocket udp;
  ASSERT_TRUE(icmp.Open()) << LastSocketError();
  ASSERT_TRUE(udp.Open()) << LastSocketError();
  ASSERT_TRUE(udp.Bind(0, 0));
  const uint16_t localPort = udp.LocalPort();
  ASSERT_NE(localPort, 0);
  ASSERT_TRUE(icmp.FilterUdpErrors(localPort)) << LastSocketError();
  const uint32_t target = lab::Address(chain.targetAddress);

  ASSERT_TRUE(udp.SendUdpProbe(target, 33434, 1, 8)) << LastSocketError();
  auto reply = AwaitReply(icmp, ClassifyMode::kUdpError);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (ProbeReply{lab::Address(chain.router1Address), 11, 0,
                                64, localPort, 33434}));

  ASSERT_TRUE(udp.SendUdpProbe(target, 33435, 3, 8));
  reply = AwaitReply(icmp, ClassifyMode::kUdpError);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (ProbeReply{target, 3, 3, 62, localPort, 33435}));
}

// Waits on a plain raw socket for `count` echo replies from `source`; the
// probe socket, opened before, has them queued by then as well.
bool SeeEchoReplies(int observer, uint32_t source, int count) {
  std::vector<uint8_t> buffer(2048);
  while (count > 0) {
    pollfd waiting{observer, POLLIN, 0};
    if (poll(&waiting, 1, 3000) != 1) return false;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t length = recvfrom(observer, buffer.data(), buffer.size(), 0,
                                    reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length < 28) continue;
    const std::size_t headerLength = (buffer[0] & 0x0F) * 4u;
    if (buffer[headerLength] == kIcmpEchoReply && from.sin_addr.s_addr == source) --count;
  }
  return true;
}

TEST(ProbeSocketLab, OneReceiveDrainsTheRespondersBadRepliesAheadOfOurs) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const uint32_t target = lab::Address(chain.targetAddress);
  const uint32_t router1 = lab::Address(chain.router1Address);
  // Identifiers of probe sockets stay below 1311, so 4242 is never ours.
  const std::vector<std::string> scripts[] = {{"--identifier", "4242"},
                                              {"--bad-checksum"}};
  for (const auto& script : scripts) {
    const std::string name = script.front();
    lab::Process responder = chain.lab.SpawnResponder(chain.target, script);
    const auto inside = chain.lab.Enter(chain.client);
    const int observer = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    ASSERT_GE(observer, 0);
    ProbeSocket socket;
    ASSERT_TRUE(socket.Open()) << LastSocketError();

    for (uint16_t sequence = 1; sequence <= 3; ++sequence) {
      ASSERT_TRUE(socket.SendEcho(target, 64, sequence, 0)) << LastSocketError();
    }
    ASSERT_TRUE(SeeEchoReplies(observer, target, 3)) << name << "\n" << responder.Output();
    // The router's kernel answers with our identifier, behind the three.
    ASSERT_TRUE(socket.SendEcho(router1, 64, 4, 0));
    ASSERT_TRUE(SeeEchoReplies(observer, router1, 1)) << name;
    close(observer);

    ProbeReply reply;
    EXPECT_TRUE(socket.ReceiveEchoReply(reply));
    EXPECT_EQ(reply, (ProbeReply{router1, 0, 0, 64, 4, 0})) << name;
    EXPECT_EQ(testing::QueuedBytes(socket.Handle()), 0) << name;
    EXPECT_TRUE(socket.ReceiveEchoReply(reply));
    EXPECT_EQ(reply.type, kNothingPending) << name;
    EXPECT_EQ(responder.Stop(), 0) << name << "\n" << responder.Output();
  }
}

TEST(ProbeSocketLab, TheRespondersMaskReplyIsAcceptedInMaskMode) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  lab::Process responder =
      chain.lab.SpawnResponder(chain.target, {"--mask", "255.255.252.0", "--kernel-echo"});
  const auto inside = chain.lab.Enter(chain.client);
  ProbeSocket socket;
  ASSERT_TRUE(socket.Open()) << LastSocketError();
  const uint32_t target = lab::Address(chain.targetAddress);

  // An echo answered by the kernel is no mask reply.
  ASSERT_TRUE(socket.SendEcho(target, 64, 1, 0));
  ASSERT_TRUE(AwaitReply(socket, ClassifyMode::kEcho));
  ASSERT_TRUE(socket.SendMaskRequest(target, 6)) << LastSocketError();
  const auto reply = AwaitReply(socket, ClassifyMode::kMask);
  ASSERT_TRUE(reply) << responder.Output();
  EXPECT_EQ(*reply, (ProbeReply{target, 18, 0, 62, 6, lab::Address("255.255.252.0")}));
}

// The responder plays the router of the probe's last hop.
TEST(ProbeSocketLab, TimeExceededQuotingTheProbeIsAcceptedInItsMode) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  lab::Process responder = chain.lab.SpawnResponder(chain.target, {"--time-exceeded"});
  const auto inside = chain.lab.Enter(chain.client);
  ProbeSocket icmp;
  UdpProbeSocket udp;
  ASSERT_TRUE(icmp.Open()) << LastSocketError();
  ASSERT_TRUE(udp.Open() && udp.Bind(0, 0)) << LastSocketError();
  const uint16_t localPort = udp.LocalPort();
  ASSERT_TRUE(icmp.FilterUdpErrors(localPort)) << LastSocketError();
  const uint32_t target = lab::Address(chain.targetAddress);

  ASSERT_TRUE(icmp.SendEcho(target, 40, 21, 8)) << LastSocketError();
  auto reply = AwaitReply(icmp, ClassifyMode::kEcho);
  ASSERT_TRUE(reply) << responder.Output();
  // Two routers took two off the probe's TTL of 40.
  EXPECT_EQ(*reply, (ProbeReply{target, 11, 0, 62, 21, 38}));

  ASSERT_TRUE(udp.SendUdpProbe(target, 33500, 40, 8)) << LastSocketError();
  reply = AwaitReply(icmp, ClassifyMode::kUdpError);
  ASSERT_TRUE(reply) << responder.Output();
  EXPECT_EQ(*reply, (ProbeReply{target, 11, 0, 62, localPort, 33500}));
  EXPECT_EQ(responder.Stop(), 0) << responder.Output();
}

// Linux answers no address mask requests, so a raw socket in the host's
// namespace answers the way a router would.
TEST(ProbeSocketLab, BroadcastMaskRequestIsAnsweredWithTheMaskInNetworkOrder) {
  LAB_REQUIRE();
  lab::LanLab lan(1);
  int answerer = -1;
  {
    const auto inHost = lan.lab.Enter(lan.hosts[0]);
    answerer = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  }
  ASSERT_GE(answerer, 0);
  const auto inside = lan.lab.Enter(lan.client);
  ProbeSocket socket;
  ASSERT_TRUE(socket.Open()) << LastSocketError();
  // The LAN's broadcast address: sending there needs SO_BROADCAST.
  ASSERT_TRUE(socket.SendMaskRequest(lab::Address("198.18.4.255"), 5))
      << LastSocketError();

  std::vector<uint8_t> request(1500);
  sockaddr_in from{};
  for (;;) {
    pollfd waiting{answerer, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 3000), 1) << "no mask request arrived";
    socklen_t fromLength = sizeof from;
    const ssize_t length =
        recvfrom(answerer, request.data(), request.size(), 0,
                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    ASSERT_GT(length, 0);
    if (length == 32 && request[20] == kIcmpMaskRequest) break;
  }
  std::vector<uint8_t> answer(request.begin() + 20, request.begin() + 32);
  answer[0] = kIcmpMaskReply;
  answer[2] = answer[3] = 0;
  const uint8_t mask[4] = {255, 255, 255, 0};
  std::copy(mask, mask + 4, answer.begin() + 8);
  const uint16_t checksum = InternetChecksum(answer.data(), answer.size());
  answer[2] = static_cast<uint8_t>(checksum >> 8);
  answer[3] = static_cast<uint8_t>(checksum);
  ASSERT_EQ(sendto(answerer, answer.data(), answer.size(), 0,
                   reinterpret_cast<const sockaddr*>(&from), sizeof from),
            12);
  close(answerer);

  const auto reply = AwaitReply(socket, ClassifyMode::kMask);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (ProbeReply{lab::Address(lan.hostAddresses[0]), 18, 0, 64,
                                5, lab::Address("255.255.255.0")}));
}

}  // namespace
}  // namespace vireo
