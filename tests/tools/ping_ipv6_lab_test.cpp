// The connection test over IPv6 in the lab, as root and as an ordinary user,
// beside ping -6 run with the same rights.
#include <gtest/gtest.h>

#include <regex>
#include <optional>
#include <string>
#include <thread>

#include "lab_network.h"
#include "net/ipv4_address.h"
#include "support/capable_helper.h"
#include "support/thread_credentials.h"
#include "tools/ping_test_support.h"
#include "workers/probe_total.h"

namespace vireo {
namespace {

using testing::RecordingWindow;
using testing::TempSettings;

constexpr const char* kSection = "PingSettings";

using testing::Rights;

struct PingRun {
  int32_t result = -1;
  std::vector<std::vector<std::string>> rows;
  std::vector<int32_t> states;
};

// One run from the client with these rights, as the window starts it.
PingRun RunFromClient(lab::ChainLab& chain, Rights rights, const std::string& target, int ttl) {
  chain.lab.Run(chain.client, rights == Rights::kPingGroup
                                  ? "sysctl -qw net.ipv4.ping_group_range='65534 65534'"
                                  : "sysctl -qw net.ipv4.ping_group_range='1 0'");
  std::optional<testing::ScopedCapableHelper> helper;
  if (rights == Rights::kHelper) {
    EXPECT_TRUE(helper.emplace().ok()) << "setcap on a copy of vireo-probe failed";
  }
  RecordingWindow window;
  TempSettings settings;
  settings.Set(kSection, "TestCount", 3).Set(kSection, "TestDelay", 50).Set(kSection, "TTL", ttl);
  std::thread([&] {
    const auto inside = chain.lab.Enter(chain.client);
    // The run inherits the dropped credentials; this thread leaves the lab as root.
    std::thread([&] {
      if (rights != Rights::kRoot) {
        ASSERT_TRUE(testing::DropThreadToNobody());
      }
      testing::StartPing(window, settings, {target});
      window.AwaitEnd(30000);
    }).join();
  }).join();
  PingRun run;
  run.result = window.WaitForEnd(0).value_or(-1);
  run.rows = window.RowTexts();
  for (const ResultRow& row : window.Rows()) run.states.push_back(row.state);
  return run;
}

// ping -6 with the same rights; its output.
std::string PeerPing(lab::ChainLab& chain, Rights rights, const std::string& target, int ttl) {
  const std::string args = "-6 -n -c3 -i0.05 -W1 -t" + std::to_string(ttl) + " " + target;
  return chain.lab.Output(chain.client,
                          rights == Rights::kRoot ? "ping " + args : testing::AsNobody("ping", args));
}

TEST(PingIPv6Lab, RowsShowWhatPingSixSeesWithTheSameRights) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  // router1's link-local address, typed with the interface it is reached on.
  const std::string linkLocal = chain.lab.Output(
      chain.router1, "ip -6 -o addr show dev eth0 scope link | sed -E 's/.* inet6 ([^/]+).*/\\1/'");
  ASSERT_TRUE(std::regex_match(linkLocal, std::regex("fe80::[0-9a-f:]+\n"))) << linkLocal;
  const std::string scoped = linkLocal.substr(0, linkLocal.size() - 1) + "%eth0";
  struct Case {
    std::string typed;
    int ttl;
    int32_t state;
    std::string address;
    std::string ttlText;
    std::string status;
    std::string peerSays;  // what ping -6 prints for the first probe
  };
  const Case cases[] = {
      {chain.targetAddress6, 64, 2, chain.targetAddress6, " 62", "ＯＫ",
       "64 bytes from " + chain.targetAddress6 + ": icmp_seq=1 ttl=62"},
      {"[" + chain.targetAddress6 + "]", 64, 2, chain.targetAddress6, " 62", "ＯＫ", ""},
      {"2001:DB8:18:2:0::2", 64, 2, chain.targetAddress6, " 62", "ＯＫ", ""},
      {chain.targetAddress6, 1, 1, chain.router1Address6, " 64", "転送時間超過",
       "From " + chain.router1Address6 + " icmp_seq=1 Time exceeded: Hop limit"},
      {chain.targetAddress6, 2, 1, chain.router2Address6, " 63", "転送時間超過",
       "From " + chain.router2Address6 + " icmp_seq=1 Time exceeded: Hop limit"},
      {"2001:db8:18:9::9", 64, 1, chain.router1Address6, " 64", "ネットワーク到着不可",
       "From " + chain.router1Address6 + " icmp_seq=1 Destination unreachable: No route"},
      {scoped, 64, 2, scoped, " 64", "ＯＫ", "64 bytes from " + scoped + ": icmp_seq=1 ttl=64"},
      // A mapped address is the IPv4 address it stands for, probed over IPv4.
      {"::ffff:" + chain.targetAddress, 64, 2, FormatPaddedAddress(ParseDottedAddress(chain.targetAddress)),
       " 62", "ＯＫ", ""},
  };
  for (const Rights rights : {Rights::kRoot, Rights::kPingGroup, Rights::kHelper}) {
    for (const Case& c : cases) {
      const std::string what = c.typed + " hop limit " + std::to_string(c.ttl) + " rights " +
                               std::to_string(static_cast<int>(rights));
      const PingRun run = RunFromClient(chain, rights, c.typed, c.ttl);
      EXPECT_EQ(run.result, 0) << what;
      ASSERT_EQ(run.rows.size(), 3u) << what;
      for (std::size_t i = 0; i < run.rows.size(); ++i) {
        const std::vector<std::string>& row = run.rows[i];
        EXPECT_EQ(run.states[i], c.state) << what;
        EXPECT_EQ(row[0], "    " + std::to_string(i + 1)) << what;
        EXPECT_EQ(row[1], c.address) << what;
        EXPECT_EQ(row[2], "＜不明＞") << what << ": looked up under ip6.arpa, where the lab has no names";
        EXPECT_TRUE(std::regex_match(row[3], std::regex("^ *[0-9]+ms$"))) << what << row[3];
        EXPECT_EQ(row[4], c.ttlText) << what;
        EXPECT_EQ(row[5], c.status) << what;
      }
      if (!c.peerSays.empty() && rights != Rights::kHelper) {  // ping has no helper
        const std::string peer = PeerPing(chain, rights, c.typed, c.ttl);
        EXPECT_NE(peer.find(c.peerSays), std::string::npos) << what << "\n" << peer;
      }
    }
  }
}

TEST(PingIPv6Lab, TargetsThatCannotBeProbedEndTheRunWithTheirCode) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const std::pair<std::string, int32_t> cases[] = {
      {"2001:db8::g", 4098},  // no literal
      {"::", 4098},
      {"ff02::1", 4098},      // multicast: the host search's to sweep
      {"fe80::1", 4098},      // link-local without its interface
      {"fe80::1%nosuch0", 4098},
  };
  for (const auto& [typed, code] : cases) {
    const PingRun run = RunFromClient(chain, Rights::kRoot, typed, 64);
    EXPECT_EQ(run.result, code) << typed;
    EXPECT_TRUE(run.rows.empty()) << typed;
  }
  // Without any right to an ICMP socket, IPv6 is refused as IPv4 is.
  const PingRun refused = RunFromClient(chain, Rights::kNone, chain.targetAddress6, 64);
  EXPECT_EQ(refused.result, 10013);
  EXPECT_TRUE(refused.rows.empty());
  const std::string peer = PeerPing(chain, Rights::kNone, chain.targetAddress6, 64);
  EXPECT_EQ(peer.find("bytes from"), std::string::npos) << peer;
}

}  // namespace
}  // namespace vireo
