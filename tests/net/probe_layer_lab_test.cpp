// The probe layer in IPv6 against the lab's routers, with each set of rights.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "lab_network.h"
#include "net/ip_address.h"
#include "net/probe_layer.h"
#include "net/socket_error.h"
#include "support/thread_credentials.h"
#include "tests/net/socket_test_support.h"

namespace vireo {
namespace {

using testing::Rights;

TEST(ProbeLayerLab, IPv6ProbesDieAtEachRouterAndReachTheTarget) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const IpAddress router1 = *IpAddress::Parse(chain.router1Address6);
  const IpAddress router2 = *IpAddress::Parse(chain.router2Address6);
  const IpAddress target = *IpAddress::Parse(chain.targetAddress6);
  const IpAddress unrouted = *IpAddress::Parse("2001:db8:18:9::9");
  const IpAddress client = *IpAddress::Parse(chain.clientAddress6);
  for (const Rights rights : {Rights::kRoot, Rights::kPingGroup, Rights::kNone}) {
    const std::string what = "rights " + std::to_string(static_cast<int>(rights));
    ASSERT_EQ(chain.lab.Run(chain.client, rights == Rights::kPingGroup
                                              ? "sysctl -qw net.ipv4.ping_group_range='65534 65534'"
                                              : "sysctl -qw net.ipv4.ping_group_range='1 0'"),
              0);
    std::thread([&] {
      const auto inside = chain.lab.Enter(chain.client);
      // Dropped rights stay with the thread; the outer one leaves the lab as root.
      std::thread([&] {
        if (rights != Rights::kRoot) {
          ASSERT_TRUE(testing::DropThreadToNobody()) << what;
        }
        const std::unique_ptr<ProbeLayer> layer = MakeProbeLayer();
        ASSERT_EQ(layer->Open(ProbeUse::kEchoAndUdp, client), 0) << what;
        const uint16_t port = layer->UdpLocalPort();
        if (layer->CanSendEcho()) {
          // The raw way reads the hop limit left in the quoted request; the
          // datagram way is not given it.
          const uint32_t quoted = layer->Way() == ProbeWay::kRaw ? 1 : 0;
          struct Case {
            IpAddress destination;
            int hops;
            ProbeReply expected;
          } cases[] = {
              {target, 1, {router1, 11, 0, 64, 1, quoted}},
              {target, 2, {router2, 11, 0, 63, 2, quoted}},
              {target, 64, {target, 0, 0, 62, 3, 0}},
              {unrouted, 64, {router1, 3, 0, 64, 4, layer->Way() == ProbeWay::kRaw ? 64u : 0u}},
          };
          for (const Case& c : cases) {
            ASSERT_TRUE(layer->SendEcho(c.destination, c.hops, c.expected.sequence, 24))
                << what << " " << LastSocketError();
            const auto reply = testing::AwaitLayerReply(*layer, ClassifyMode::kEcho);
            ASSERT_TRUE(reply) << what << " hops " << c.hops;
            EXPECT_EQ(*reply, c.expected) << what << " hops " << c.hops << " from "
                                          << reply->responder;
            EXPECT_GE(reply->rttUs, 0) << what;
          }
        } else {
          EXPECT_EQ(rights, Rights::kNone);
        }
        // UDP by hop limit: time exceeded at router1, port unreachable at the target.
        ASSERT_TRUE(layer->SendUdpProbe(target, 33435, 1, 12)) << what;
        auto reply = testing::AwaitLayerReply(*layer, ClassifyMode::kUdpError);
        ASSERT_TRUE(reply) << what;
        EXPECT_EQ(*reply, (ProbeReply{router1, 11, 0, 64, port, 33435})) << what;
        EXPECT_GE(reply->rttUs, 0) << what;
        ASSERT_TRUE(layer->SendUdpProbe(target, 33436, 64, 12)) << what;
        reply = testing::AwaitLayerReply(*layer, ClassifyMode::kUdpError);
        ASSERT_TRUE(reply) << what;
        EXPECT_EQ(*reply, (ProbeReply{target, 3, 3, 62, port, 33436})) << what;
        EXPECT_GE(reply->rttUs, 0) << what;
        layer->Close();
      }).join();
    }).join();
  }
}

}  // namespace
}  // namespace vireo
