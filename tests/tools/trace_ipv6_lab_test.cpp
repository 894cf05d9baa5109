// The route trace over IPv6 in the lab, as root and as an ordinary user,
// beside traceroute -6 and tracepath -6 run with the same rights.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lab_network.h"
#include "net/ipv4_address.h"
#include "support/recording_window.h"
#include "support/capable_helper.h"
#include "support/thread_credentials.h"
#include "support/tool_start.h"
#include "workers/result_row.h"
#include "tools/trace_thread.h"

namespace vireo {
namespace {

using testing::Rights;

struct Hop {
  std::string address;
  std::string name;
  std::string status;
  int32_t state;
  bool operator==(const Hop&) const = default;
};

struct TraceRun {
  int32_t result = -1;
  std::vector<Hop> hops;
};

void PrintTo(const Hop& hop, std::ostream* out) {
  *out << hop.address << " [" << hop.name << "] " << hop.status << " " << hop.state;
}

TraceRun TraceFromClient(lab::ChainLab& chain, Rights rights, const std::string& target, int protocol,
                         bool names = false) {
  chain.lab.Run(chain.client, rights == Rights::kPingGroup
                                  ? "sysctl -qw net.ipv4.ping_group_range='65534 65534'"
                                  : "sysctl -qw net.ipv4.ping_group_range='1 0'");
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("vireo_trace6_lab_" + std::to_string(getpid()) + ".ini");
  std::optional<testing::ScopedCapableHelper> helper;
  if (rights == Rights::kHelper) {
    EXPECT_TRUE(helper.emplace().ok()) << "setcap on a copy of vireo-probe failed";
  }
  TraceRun run;
  {
    SettingsStore store(path);
    store.WriteInt("TrouteSettings", "Timeout", 1);
    store.WriteInt("TrouteSettings", "Protocol", protocol);
    store.WriteInt("TrouteSettings", "NS Lookup", names ? 1 : 0);
    testing::RecordingWindow window;
    std::thread([&] {
      const auto inside =
          names ? chain.lab.Enter(chain.client, lab::EtcFiles::Bind) : chain.lab.Enter(chain.client);
      // The run inherits the dropped credentials; this thread leaves the lab as root.
      std::thread([&] {
        if (rights != Rights::kRoot) {
          ASSERT_TRUE(testing::DropThreadToNobody());
        }
        StartTool(window, new TraceThread(store, target, 0));
        window.AwaitEnd(60000);
      }).join();
    }).join();
    run.result = window.WaitForEnd(0).value_or(-1);
    const auto texts = window.RowTexts();
    const auto rows = window.Rows();
    for (std::size_t i = 0; i < texts.size(); ++i) {
      run.hops.push_back({UnpadAddress(texts[i][1]), texts[i][2], texts[i][4], rows[i].state});
    }
  }
  std::filesystem::remove(path);
  return run;
}

// The hop addresses a peer prints, one per hop ("1:  addr" or " 1  addr").
std::vector<std::string> PeerHops(const std::string& output) {
  std::vector<std::string> hops;
  const std::regex line(R"(^\s*(\d+):?\s+([0-9a-f:]+)\s)");
  std::istringstream lines(output);
  std::string text;
  std::string lastHop;
  while (std::getline(lines, text)) {
    std::smatch match;
    // tracepath prints a hop again when it learns the path MTU there.
    if (std::regex_search(text, match, line) && match[1] != lastHop) {
      lastHop = match[1];
      hops.push_back(match[2]);
    }
  }
  return hops;
}

TEST(TraceIPv6Lab, HopsAndStatusesMatchThePeersAndTheIPv4Trace) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const std::vector<std::string> route = {chain.router1Address6, chain.router2Address6,
                                          chain.targetAddress6};
  for (const int protocol : {0, 1}) {
    for (const Rights rights : {Rights::kRoot, Rights::kPingGroup, Rights::kNone, Rights::kHelper}) {
      const std::string what =
          "protocol " + std::to_string(protocol) + " rights " + std::to_string(static_cast<int>(rights));
      // The same chain in IPv4 with the same rights gives the statuses and
      // icons each hop must show (without echo rights both go by UDP).
      const TraceRun ipv4 = TraceFromClient(chain, rights, chain.targetAddress, protocol);
      ASSERT_EQ(ipv4.result, 0) << what;
      ASSERT_EQ(ipv4.hops.size(), 3u) << what;
      const TraceRun run = TraceFromClient(chain, rights, chain.targetAddress6, protocol);
      EXPECT_EQ(run.result, 0) << what;
      ASSERT_EQ(run.hops.size(), 3u) << what;
      for (std::size_t i = 0; i < run.hops.size(); ++i) {
        EXPECT_EQ(run.hops[i],
                  (Hop{route[i], "", ipv4.hops[i].status, ipv4.hops[i].state}))
            << what << " hop " << i + 1;
      }
    }
  }
  EXPECT_EQ(PeerHops(chain.lab.Output(
                chain.client, "traceroute -6 -I -n -q1 -w1 -m5 " + chain.targetAddress6)),
            route);
  EXPECT_EQ(PeerHops(chain.lab.Output(
                chain.client, "traceroute -6 -U -n -q1 -w1 -m5 " + chain.targetAddress6)),
            route);
  EXPECT_EQ(PeerHops(chain.lab.Output(chain.client, testing::AsNobody("tracepath", "-6 -n -m5 " +
                                                                                   chain.targetAddress6))),
            route);
}

// Hops are named under ip6.arpa as getent names them; a hop without a name
// shows the unknown-name text, as in IPv4.
TEST(TraceIPv6Lab, HopsAreNamedAsGetentNamesThem) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  chain.lab.WriteEtcFile(chain.client, "hosts",
                         "127.0.0.1 localhost\n" + chain.router1Address6 + " r1.lab\n" +
                             chain.targetAddress6 + " far.lab\n");
  chain.lab.WriteEtcFile(chain.client, "resolv.conf", "nameserver 127.0.0.1\n");
  const TraceRun run = TraceFromClient(chain, Rights::kPingGroup, chain.targetAddress6, 0, true);
  ASSERT_EQ(run.result, 0);
  ASSERT_EQ(run.hops.size(), 3u);
  const std::string hops[] = {chain.router1Address6, chain.router2Address6, chain.targetAddress6};
  for (std::size_t i = 0; i < 3; ++i) {
    // "ADDRESS   NAME", or nothing when the address has no name.
    std::istringstream getent(chain.lab.Output(chain.client, "getent hosts " + hops[i]));
    std::string address;
    std::string name;
    getent >> address >> name;
    EXPECT_EQ(run.hops[i].name, name.empty() ? std::string(kUnknownName) : name) << "hop " << i + 1;
  }
  EXPECT_EQ(run.hops[0].name, "r1.lab");
  EXPECT_EQ(run.hops[2].name, "far.lab");
}

TEST(TraceIPv6Lab, AnUnroutedDestinationEndsAtTheFirstRouter) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const TraceRun ipv4 = TraceFromClient(chain, Rights::kRoot, "198.18.9.9", 0);
  const TraceRun ipv6 = TraceFromClient(chain, Rights::kRoot, "2001:db8:18:9::9", 0);
  ASSERT_EQ(ipv4.hops.size(), 1u);
  ASSERT_EQ(ipv6.hops.size(), 1u);
  EXPECT_EQ(ipv6.result, ipv4.result);
  EXPECT_EQ(ipv6.hops[0], (Hop{chain.router1Address6, "", ipv4.hops[0].status, ipv4.hops[0].state}));
  EXPECT_EQ(TraceFromClient(chain, Rights::kRoot, "ff02::1", 0).result, 4098);
}

}  // namespace
}  // namespace vireo
