#include "net/probe_layer.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "net/round_trip.h"
#include "net/socket_error.h"
#include "support/capable_helper.h"
#include "support/thread_credentials.h"
#include "tests/net/hex_bytes.h"
#include "tests/net/socket_test_support.h"

namespace vireo {
namespace {

using testing::Address;

const uint32_t kLoopback = Address(127, 0, 0, 1);

TEST(RoundTrip, KernelArrivalTimeWhereItFitsElseTheReceiveCall) {
  struct Case {
    const char* what;
    int64_t arrivalRealNs;  // 0: no kernel time
    int64_t receiveMonotonicNs;
    int64_t rttUs;
  };
  const SendStamp sent{1'000'000'000'000, 5'000'000};
  const Case cases[] = {
      {"kernel time", sent.realNs + 20'100'999, sent.monotonicNs + 25'000'000, 20'100},
      {"rounded down", sent.realNs + 999, sent.monotonicNs + 5'000, 0},
      {"no kernel time", 0, sent.monotonicNs + 7'000'500, 7'000},
      {"wall clock stepped back", sent.realNs - 1'000, sent.monotonicNs + 3'000'000, 3'000},
      {"wall clock stepped ahead", sent.realNs + 90'000'000, sent.monotonicNs + 2'000'000, 2'000},
      {"kernel time equals the receive call", sent.realNs + 4'000'000,
       sent.monotonicNs + 4'000'000, 4'000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundTripUs(sent, c.arrivalRealNs, c.receiveMonotonicNs), c.rttUs) << c.what;
  }
  EXPECT_EQ(RowMilliseconds(12'999, 100, 200), 12u);
  EXPECT_EQ(RowMilliseconds(-1, 0xFFFFFFF0u, 0x10u), 32u);  // ticks, across the wrap
}

using testing::Rights;

// Every use of the layer under each set of rights, on loopback: which way it
// takes (or 10013), and that echo and UDP probes come back through it with
// the same fields and a round-trip time.
// IPv6 on ::1 takes the ICMPv6 raw or datagram socket by the same rights
// (ping_group_range governs both families), UDP errors come from the error
// queue, and answers carry ICMPv4 numbering with the hop limit as TTL.
TEST(ProbeLayer, EachUseTakesTheWayItsRightsAllow) {
  using Expected = std::variant<ProbeWay, int32_t>;
  struct Case {
    bool ipv6;
    Rights rights;
    ProbeUse use;
    Expected expected;
  };
  const Case cases[] = {
      {false, Rights::kRoot, ProbeUse::kEcho, ProbeWay::kRaw},
      {false, Rights::kRoot, ProbeUse::kMask, ProbeWay::kRaw},
      {false, Rights::kRoot, ProbeUse::kEchoAndUdp, ProbeWay::kRaw},
      {false, Rights::kRoot, ProbeUse::kUdp, ProbeWay::kRaw},
      {false, Rights::kPingGroup, ProbeUse::kEcho, ProbeWay::kDatagram},
      {false, Rights::kPingGroup, ProbeUse::kMask, 10013},
      {false, Rights::kPingGroup, ProbeUse::kEchoAndUdp, ProbeWay::kDatagram},
      {false, Rights::kPingGroup, ProbeUse::kUdp, ProbeWay::kUdpOnly},
      {false, Rights::kNone, ProbeUse::kEcho, 10013},
      {false, Rights::kNone, ProbeUse::kMask, 10013},
      {false, Rights::kNone, ProbeUse::kEchoAndUdp, ProbeWay::kUdpOnly},
      {false, Rights::kNone, ProbeUse::kUdp, ProbeWay::kUdpOnly},
      {false, Rights::kHelper, ProbeUse::kEcho, ProbeWay::kHelper},
      {false, Rights::kHelper, ProbeUse::kMask, ProbeWay::kHelper},
      {false, Rights::kHelper, ProbeUse::kEchoAndUdp, ProbeWay::kHelper},
      {false, Rights::kHelper, ProbeUse::kUdp, ProbeWay::kUdpOnly},
      {true, Rights::kRoot, ProbeUse::kEcho, ProbeWay::kRaw},
      {true, Rights::kRoot, ProbeUse::kMask, 10047},
      {true, Rights::kRoot, ProbeUse::kEchoAndUdp, ProbeWay::kRaw},
      {true, Rights::kRoot, ProbeUse::kUdp, ProbeWay::kRaw},
      {true, Rights::kPingGroup, ProbeUse::kEcho, ProbeWay::kDatagram},
      {true, Rights::kPingGroup, ProbeUse::kMask, 10047},
      {true, Rights::kPingGroup, ProbeUse::kEchoAndUdp, ProbeWay::kDatagram},
      {true, Rights::kPingGroup, ProbeUse::kUdp, ProbeWay::kUdpOnly},
      {true, Rights::kNone, ProbeUse::kEcho, 10013},
      {true, Rights::kNone, ProbeUse::kMask, 10047},
      {true, Rights::kNone, ProbeUse::kEchoAndUdp, ProbeWay::kUdpOnly},
      {true, Rights::kNone, ProbeUse::kUdp, ProbeWay::kUdpOnly},
      {true, Rights::kHelper, ProbeUse::kEcho, ProbeWay::kHelper},
      {true, Rights::kHelper, ProbeUse::kMask, 10047},
      {true, Rights::kHelper, ProbeUse::kEchoAndUdp, ProbeWay::kHelper},
      {true, Rights::kHelper, ProbeUse::kUdp, ProbeWay::kUdpOnly},
  };
  const IpAddress loopback6 = *IpAddress::Parse("::1");
  for (const Case& c : cases) {
    const std::string what = std::string(c.ipv6 ? "IPv6" : "IPv4") + " rights " +
                             std::to_string(static_cast<int>(c.rights)) + " use " +
                             std::to_string(static_cast<int>(c.use));
    const IpAddress loopback = c.ipv6 ? loopback6 : IpAddress(kLoopback);
    const IpAddress otherFamily = c.ipv6 ? IpAddress(kLoopback) : loopback6;
    std::optional<testing::ScopedCapableHelper> helper;
    if (c.rights == Rights::kHelper) {
      ASSERT_TRUE(helper.emplace().ok()) << what;
    }
    RUN_IN_PRIVATE_LOOPBACK([&] {
      if (c.rights != Rights::kRoot) {
        ASSERT_TRUE(testing::SetPingGroupRange(c.rights == Rights::kPingGroup)) << what;
        ASSERT_TRUE(testing::DropThreadToNobody()) << what;
      }
      const std::unique_ptr<ProbeLayer> layer = MakeProbeLayer();
      const int32_t code = layer->Open(c.use, c.ipv6 ? *IpAddress::Parse("::") : IpAddress(0));
      if (std::holds_alternative<int32_t>(c.expected)) {
        EXPECT_EQ(code, std::get<int32_t>(c.expected)) << what;
        return;
      }
      ASSERT_EQ(code, 0) << what;
      EXPECT_EQ(layer->Way(), std::get<ProbeWay>(c.expected)) << what;
      if (c.use == ProbeUse::kEcho || c.use == ProbeUse::kEchoAndUdp) {
        ASSERT_EQ(layer->CanSendEcho(), layer->Way() != ProbeWay::kUdpOnly);
      }
      if (layer->CanSendEcho() && c.use != ProbeUse::kMask && c.use != ProbeUse::kUdp) {
        ASSERT_TRUE(layer->SendEcho(loopback, 64, 7, 16)) << what << LastSocketError();
        const auto reply = testing::AwaitLayerReply(*layer, ClassifyMode::kEcho);
        ASSERT_TRUE(reply) << what;
        EXPECT_EQ(*reply, (ProbeReply{loopback, 0, 0, 64, 7, 0})) << what;
        EXPECT_GE(reply->rttUs, 0) << what;
        EXPECT_LT(reply->rttUs, 1'000'000) << what;
        // A target of the other family is refused, not sent elsewhere.
        EXPECT_FALSE(layer->SendEcho(otherFamily, 64, 8, 16)) << what;
        EXPECT_EQ(LastSocketError(), 10047) << what;
      }
      if (c.use == ProbeUse::kEchoAndUdp || c.use == ProbeUse::kUdp) {
        const uint16_t localPort = layer->UdpLocalPort();
        ASSERT_NE(localPort, 0) << what;
        // Nothing listens on 33434 in this namespace.
        ASSERT_TRUE(layer->SendUdpProbe(loopback, 33434, 64, 8)) << what << LastSocketError();
        const auto reply = testing::AwaitLayerReply(*layer, ClassifyMode::kUdpError);
        ASSERT_TRUE(reply) << what;
        EXPECT_EQ(*reply, (ProbeReply{loopback, 3, 3, 64, localPort, 33434})) << what;
        EXPECT_GE(reply->rttUs, 0) << what;
      }
      if (c.use == ProbeUse::kMask) {
        EXPECT_TRUE(layer->SendMaskRequest(kLoopback, 1)) << what;
      } else if (c.ipv6 ||
                 (layer->Way() != ProbeWay::kRaw && layer->Way() != ProbeWay::kHelper)) {
        EXPECT_FALSE(layer->SendMaskRequest(kLoopback, 1)) << what;
        EXPECT_EQ(LastSocketError(), c.ipv6 ? 10047 : 10013) << what;
      }
    });
  }
}

// The round trip ends when the kernel took the answer in, not when the
// engine came round to read it: an answer read 150 ms late still shows the
// loopback's fraction of a millisecond, in every way and both families.
TEST(ProbeLayer, TheRoundTripEndsAtTheKernelsArrivalNotAtTheRead) {
  for (const bool ipv6 : {false, true}) {
    for (const Rights rights : {Rights::kRoot, Rights::kPingGroup, Rights::kNone}) {
      const std::string what = std::string(ipv6 ? "IPv6" : "IPv4") + " rights " +
                               std::to_string(static_cast<int>(rights));
      RUN_IN_PRIVATE_LOOPBACK([&] {
        if (rights != Rights::kRoot) {
          ASSERT_TRUE(testing::SetPingGroupRange(rights == Rights::kPingGroup)) << what;
          ASSERT_TRUE(testing::DropThreadToNobody()) << what;
        }
        const IpAddress loopback = ipv6 ? *IpAddress::Parse("::1") : IpAddress(kLoopback);
        const std::unique_ptr<ProbeLayer> layer = MakeProbeLayer();
        ASSERT_EQ(layer->Open(ProbeUse::kEchoAndUdp, ipv6 ? *IpAddress::Parse("::") : IpAddress(0)), 0) << what;
        // The kernel turns its receive stamps on a moment after the first
        // socket asks (a deferred switch); until then recvmsg stamps a
        // datagram when it is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto lateRead = [&](ClassifyMode mode) {
          std::this_thread::sleep_for(std::chrono::milliseconds(150));
          const auto reply = testing::AwaitLayerReply(*layer, mode);
          ASSERT_TRUE(reply) << what;
          EXPECT_GE(reply->rttUs, 0) << what;
          EXPECT_LT(reply->rttUs, 75'000) << what << ": the read's time, not the arrival's";
        };
        if (layer->CanSendEcho()) {
          ASSERT_TRUE(layer->SendEcho(loopback, 64, 7, 16)) << what;
          lateRead(ClassifyMode::kEcho);
        }
        ASSERT_TRUE(layer->SendUdpProbe(loopback, 33434, 64, 8)) << what;
        lateRead(ClassifyMode::kUdpError);
      });
    }
  }
}

// Waiting for one use's answers drains the other use's: an answer nobody
// takes would keep the wait from blocking (a pending error always wakes
// poll) and the run would spin.
TEST(ProbeLayer, AnswersOfTheOtherUseAreDrainedSoTheWaitBlocks) {
  for (const Rights rights : {Rights::kRoot, Rights::kPingGroup, Rights::kNone}) {
    for (const bool ipv6 : {false, true}) {
      const std::string what = std::string(ipv6 ? "IPv6" : "IPv4") + " rights " +
                               std::to_string(static_cast<int>(rights));
      RUN_IN_PRIVATE_LOOPBACK([&] {
        if (rights != Rights::kRoot) {
          ASSERT_TRUE(testing::SetPingGroupRange(rights == Rights::kPingGroup)) << what;
          ASSERT_TRUE(testing::DropThreadToNobody()) << what;
        }
        const IpAddress loopback = ipv6 ? *IpAddress::Parse("::1") : IpAddress(kLoopback);
        const std::unique_ptr<ProbeLayer> layer = MakeProbeLayer();
        ASSERT_EQ(layer->Open(ProbeUse::kEchoAndUdp, ipv6 ? *IpAddress::Parse("::") : IpAddress(0)), 0) << what;
        const int wake = eventfd(0, EFD_CLOEXEC);
        // Port unreachable answers the UDP probe; the engine asks for echoes.
        ASSERT_TRUE(layer->SendUdpProbe(loopback, 33434, 64, 8)) << what;
        layer->WaitForAnswer(3000, wake);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ProbeReply reply;
        ASSERT_TRUE(layer->Receive(ClassifyMode::kEcho, reply)) << what;
        EXPECT_EQ(reply.type, kNothingPending) << what;
        const auto start = std::chrono::steady_clock::now();
        layer->WaitForAnswer(200, wake);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150))
            << what << ": the wait returned at once";
        ASSERT_TRUE(layer->Receive(ClassifyMode::kUdpError, reply)) << what;
        EXPECT_EQ(reply.type, kNothingPending) << what << ": dropped, not kept";
        close(wake);
      });
    }
  }
}

// An error answering one probe must not fail the next send: with IP_RECVERR
// the kernel also leaves it pending on the socket, where the next sendto
// would take it as its own failure and end a run that is fine.
TEST(ProbeLayer, AnErrorAnsweringOneProbeDoesNotFailTheNext) {
  for (const Rights rights : {Rights::kRoot, Rights::kPingGroup, Rights::kNone, Rights::kHelper}) {
    const std::string what = "rights " + std::to_string(static_cast<int>(rights));
    std::optional<testing::ScopedCapableHelper> helper;
    if (rights == Rights::kHelper) {
      ASSERT_TRUE(helper.emplace().ok()) << what;
    }
    RUN_IN_PRIVATE_LOOPBACK([&] {
      if (rights != Rights::kRoot) {
        ASSERT_TRUE(testing::SetPingGroupRange(rights == Rights::kPingGroup)) << what;
        ASSERT_TRUE(testing::DropThreadToNobody()) << what;
      }
      const std::unique_ptr<ProbeLayer> layer = MakeProbeLayer();
      ASSERT_EQ(layer->Open(ProbeUse::kEchoAndUdp, 0), 0) << what;
      const int wake = eventfd(0, EFD_CLOEXEC);
      // Nothing listens on 33434: each probe is answered by port unreachable.
      ASSERT_TRUE(layer->SendUdpProbe(kLoopback, 33434, 64, 8)) << what << LastSocketError();
      layer->WaitForAnswer(3000, wake);  // the first answer waits, unread
      close(wake);
      ASSERT_TRUE(layer->SendUdpProbe(kLoopback, 33435, 64, 8)) << what << ": " << LastSocketError();
      for (const uint16_t port : {33434, 33435}) {
        const auto reply = testing::AwaitLayerReply(*layer, ClassifyMode::kUdpError);
        ASSERT_TRUE(reply) << what << " port " << port;
        EXPECT_EQ(reply->extra, port) << what;
      }
    });
  }
}

}  // namespace
}  // namespace vireo
