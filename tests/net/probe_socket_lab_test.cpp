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
