// The host search in IPv6 on a lab LAN (client 2001:db8:18:4::1, hosts ::10,
// ::11, ::12 on one link), as root, as an ordinary user with the ping group
// open and with no right at all, beside fping -6 and ping -6 run the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lab_network.h"
#include "support/capable_helper.h"
#include "support/thread_credentials.h"
#include "tools/ping_test_support.h"
#include "workers/probe_total.h"
#include "workers/row_state.h"

namespace vireo {
namespace {

using testing::RecordingWindow;
using testing::TempSettings;

constexpr const char* kSection = "MltPingSettings";

using testing::Rights;
using testing::RightsName;

struct SearchRun {
  int32_t result = -1;
  std::vector<std::vector<std::string>> rows;
  std::vector<int32_t> states;
  int32_t probeTotal = -1;
  std::chrono::milliseconds took{};
};

// One host search from the client with these rights, as the window starts
// it; with etcFiles, name lookups read the client's own /etc files.
SearchRun RunFromClient(lab::LanLab& lan, Rights rights, const std::string& target,
                        const TempSettings& settings, bool etcFiles = false,
                        const IpAddress& chosen = {}) {
  lan.lab.Run(lan.client, rights == Rights::kPingGroup
                              ? "sysctl -qw net.ipv4.ping_group_range='65534 65534'"
                              : "sysctl -qw net.ipv4.ping_group_range='1 0'");
  std::optional<testing::ScopedCapableHelper> helper;
  if (rights == Rights::kHelper) {
    EXPECT_TRUE(helper.emplace().ok()) << "setcap on a copy of vireo-probe failed";
  }
  SearchRun run;
  const auto start = std::chrono::steady_clock::now();
  std::thread([&] {
    const auto inside =
        etcFiles ? lan.lab.Enter(lan.client, lab::EtcFiles::Bind) : lan.lab.Enter(lan.client);
    // Made and gone inside: its lookup threads share this thread's view of /etc.
    RecordingWindow window;
    // The run inherits the dropped credentials; this thread leaves the lab as root.
    std::thread([&] {
      if (rights != Rights::kRoot) {
        ASSERT_TRUE(testing::DropThreadToNobody());
      }
      testing::StartPing(window, settings, {target, chosen, 1, 0});
      window.AwaitEnd(60000);
    }).join();
    run.result = window.WaitForEnd(0).value_or(-1);
    run.rows = window.RowTexts();
    for (const ResultRow& row : window.Rows()) run.states.push_back(row.state);
  }).join();
  run.took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  run.probeTotal = ProbeTotal.load();
  return run;
}

// A peer tool run in the client with these rights; its output.
std::string Peer(lab::LanLab& lan, Rights rights, const std::string& tool, const std::string& args) {
  return lan.lab.Output(lan.client,
                        (rights == Rights::kRoot ? tool + " " + args : testing::AsNobody(tool, args)) +
                            "; true",
                        std::chrono::seconds(30));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Counts the client's echo requests that match `rangeRule`, and all of
// them, from zero.
void CountEchoRequests(lab::Lab& lab, const std::string& host, const std::string& rangeRule) {
  lab.Nft(host, "table ip6 vireo_sweep6 {}\n"
                "delete table ip6 vireo_sweep6\n"
                "table ip6 vireo_sweep6 {\n"
                "  chain out { type filter hook output priority 0;\n"
                "    icmpv6 type echo-request " + rangeRule + " counter\n"
                "    icmpv6 type echo-request counter\n"
                "  }\n"
                "}\n");
}

// The addresses that answer an echo, found by a peer with these rights:
// fping -6 as root; as an ordinary user ping -6 for each address at once,
// as fping 5.1 drops the answers its datagram socket gets (it expects its
// own identifier, which the kernel replaces).
std::set<std::string> PeerAlive(lab::LanLab& lan, Rights rights,
                                const std::vector<std::string>& addresses) {
  std::string command;
  if (rights == Rights::kRoot) {
    command = "fping -6 -a -q -r1 -t300";
    for (const std::string& address : addresses) command += " " + address;
  } else {
    for (const std::string& address : addresses) {
      command += "(" + testing::AsNobody("ping", "-6 -n -c1 -W1 " + address) +
                 " >/dev/null 2>&1 && echo " + address + ") & ";
    }
    command += "wait";
  }
  const std::vector<std::string> alive = Lines(lan.lab.Output(lan.client, command + "; true",
                                                              std::chrono::seconds(30)));
  return {alive.begin(), alive.end()};
}

std::vector<std::string> OkAddresses(const SearchRun& run) {
  std::vector<std::string> addresses;
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    if (run.rows[i][5] == "ＯＫ") addresses.push_back(run.rows[i][1]);
  }
  return addresses;
}

TEST(HostSearchIPv6Lab, RangeListsWhatFpingSixFindsWithTheSameRights) {
  LAB_REQUIRE();
  lab::LanLab lan(3);
  // The middle host is on the link (it answers neighbour solicitations) but
  // ignores echo requests.
  ASSERT_EQ(lan.lab.Run(lan.hosts[1], "sysctl -qw net.ipv6.icmp.echo_ignore_all=1"), 0);
  lan.lab.WriteEtcFile(lan.client, "hosts", "127.0.0.1 localhost\n" + lan.hostAddresses6[0] + " alpha.lab\n");
  lan.lab.WriteEtcFile(lan.client, "resolv.conf", "nameserver 127.0.0.1\n");
  // Sixteen addresses from ::10 to ::1f: the first is the range's all-zeros one.
  const std::string typed = "2001:db8:18:4::1a/124";
  std::vector<std::string> range;
  for (int k = 0; k < 16; ++k) {
    char text[40];
    std::snprintf(text, sizeof text, "2001:db8:18:4::%x", 0x10 + k);
    range.push_back(text);
  }

  TempSettings settings;
  // No rows for the address unreachable errors the client's kernel reports
  // once neighbour discovery for an empty address gives up.
  settings.Set(kSection, "Timeout", 1).Set(kSection, "ErrorDisplay", 0).Set(kSection, "NS Lookup", 1);
  // A name with an IPv6 address alone stands for it, its prefix included.
  const std::pair<Rights, std::string> runs[] = {
      {Rights::kRoot, typed}, {Rights::kPingGroup, typed}, {Rights::kHelper, typed},
      {Rights::kRoot, "alpha.lab/124"}};
  for (const auto& [rights, target] : runs) {
    SCOPED_TRACE(std::string(RightsName(rights)) + " " + target);
    CountEchoRequests(lan.lab, lan.client,
                      "ip6 daddr 2001:db8:18:4::10-2001:db8:18:4::1f ip6 hoplimit 225 ip6 length 8");
    SearchRun run = RunFromClient(lan, rights, target, settings, true);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.probeTotal, 16);
    EXPECT_GE(run.took, std::chrono::milliseconds(15 * 100)) << "sixteen requests 100 ms apart";
    EXPECT_EQ(lan.lab.NftCounters(lan.client, "vireo_sweep6", "ip6"), (std::vector<int>{16, 16}))
        << "one request per address, hop limit 225, no data";
    // The silent host answered neighbour solicitation: listed apart, once
    // its time is up.
    ASSERT_EQ(run.rows.size(), 3u);
    EXPECT_EQ(run.states.back(), kRowLinkOnly);
    EXPECT_EQ(run.rows.back(), (std::vector<std::string>{"    1", "2001:db8:18:4::11", "＜不明＞", "", "",
                                                         "リンク上に存在 ( エコー応答なし )"}));
    run.rows.pop_back();
    run.states.pop_back();
    const std::vector<std::vector<std::string>> expected = {
        {"    0", "2001:db8:18:4::10", "alpha.lab"},
        {"    2", "2001:db8:18:4::12", "＜不明＞"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(run.states[i], 2);
      EXPECT_EQ(run.rows[i][0], expected[i][0]) << "HOST is the offset in the range, as in IPv4";
      EXPECT_EQ(run.rows[i][1], expected[i][1]);
      EXPECT_EQ(run.rows[i][2], expected[i][2]) << "names looked up under ip6.arpa";
      EXPECT_TRUE(std::regex_match(run.rows[i][3], std::regex("^ *[0-9]+ms$"))) << run.rows[i][3];
      EXPECT_EQ(run.rows[i][4], " 64");
      EXPECT_EQ(run.rows[i][5], "ＯＫ");
    }
    const std::vector<std::string> listed = OkAddresses(run);
    // fping has no helper: root's run stands for it.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
              PeerAlive(lan, rights == Rights::kHelper ? Rights::kRoot : rights, range));
  }

  // Without any right to an ICMP socket, which stops ping, the range on the
  // client's own link is swept by neighbour discovery: every host is there.
  const SearchRun linkOnly = RunFromClient(lan, Rights::kNone, typed, settings);
  EXPECT_EQ(linkOnly.result, 0);
  ASSERT_EQ(linkOnly.rows.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(linkOnly.states[i], kRowLinkOnly);
    EXPECT_EQ(linkOnly.rows[i][1], lan.hostAddresses6[i]);
  }
  EXPECT_TRUE(PeerAlive(lan, Rights::kNone, range).empty());
}

TEST(HostSearchIPv6Lab, GroupListsEachMemberOnceAsPingSixSeesThem) {
  LAB_REQUIRE();
  lab::LanLab lan(3);
  // Every member answers from its link-local address, the client itself too.
  std::set<std::string> members;
  for (const std::string& host : {lan.client, lan.hosts[0], lan.hosts[1], lan.hosts[2]}) {
    const std::string address = lan.lab.Output(
        host, "ip -6 -o addr show dev eth0 scope link | sed -E 's/.* inet6 ([^/]+).*/\\1/'");
    ASSERT_TRUE(std::regex_match(address, std::regex("fe80::[0-9a-f:]+\n"))) << address;
    members.insert(address.substr(0, address.size() - 1) + "%eth0");
  }
  TempSettings settings;
  settings.Set(kSection, "Timeout", 1).Set(kSection, "NS Lookup", 0).Set(kSection, "TimeoutDisplay", 1);
  for (const Rights rights : {Rights::kRoot, Rights::kPingGroup, Rights::kHelper}) {
    SCOPED_TRACE(RightsName(rights));
    CountEchoRequests(lan.lab, lan.client, "ip6 daddr ff02::1");
    const SearchRun run = RunFromClient(lan, rights, "ff02::1%eth0", settings);
    EXPECT_EQ(run.result, 0);
    EXPECT_GE(run.took, std::chrono::milliseconds(2 * 1000 + 1000))
        << "three echoes a second apart, then the timeout";
    EXPECT_EQ(lan.lab.NftCounters(lan.client, "vireo_sweep6", "ip6"), (std::vector<int>{3, 3}));
    ASSERT_EQ(run.rows.size(), members.size()) << "each member once, no timeout rows";
    for (std::size_t i = 0; i < run.rows.size(); ++i) {
      EXPECT_EQ(run.states[i], 2);
      EXPECT_EQ(run.rows[i][0], PingNumberText(static_cast<int32_t>(i) + 1));
      EXPECT_EQ(run.rows[i][4], " 64");
      EXPECT_EQ(run.rows[i][5], "ＯＫ");
    }
    const std::vector<std::string> listed = OkAddresses(run);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), members);
    EXPECT_EQ(run.probeTotal, static_cast<int32_t>(members.size()));

    if (rights == Rights::kHelper) continue;  // ping has no helper
    std::set<std::string> pinged;
    const std::regex from(R"(bytes from ([0-9a-f:]+%eth0):)");
    const std::string ping = Peer(lan, rights, "ping", "-6 -n -c 3 -W 1 ff02::1%eth0");
    for (auto it = std::sregex_iterator(ping.begin(), ping.end(), from); it != std::sregex_iterator();
         ++it) {
      pinged.insert((*it)[1]);
    }
    EXPECT_EQ(pinged, members) << ping;
  }
  // No router on the link: nobody is in the all-routers group, and the
  // total is the members that answered, none, not the echoes planned.
  const SearchRun nobody = RunFromClient(lan, Rights::kRoot, "ff02::2%eth0", settings);
  EXPECT_EQ(nobody.result, 0);
  EXPECT_TRUE(nobody.rows.empty());
  EXPECT_EQ(nobody.probeTotal, 0);

  const SearchRun refused = RunFromClient(lan, Rights::kNone, "ff02::1%eth0", settings);
  EXPECT_EQ(refused.result, 10013);
  EXPECT_TRUE(refused.rows.empty());
  const std::string ping = Peer(lan, Rights::kNone, "ping", "-6 -n -c 1 -W 1 ff02::1%eth0 2>&1");
  EXPECT_EQ(ping.find("bytes from"), std::string::npos) << ping;
}

// Typed without its zone, the group goes out on the interface of the local
// address chosen in the window, from that address, as ping -6 -I sends it;
// an IPv4 choice names its interface alone.
TEST(HostSearchIPv6Lab, GroupWithoutZoneGoesOutOnTheChosenAddresssInterface) {
  LAB_REQUIRE();
  lab::LanLab lan(2);
  TempSettings settings;
  settings.Set(kSection, "Timeout", 1).Set(kSection, "NS Lookup", 0);
  const std::string linkLocal = lan.lab.Output(
      lan.client, "ip -6 -o addr show dev eth0 scope link | sed -E 's/.* inet6 ([^/]+).*/\\1/'");
  ASSERT_TRUE(std::regex_match(linkLocal, std::regex("fe80::[0-9a-f:]+\n"))) << linkLocal;
  std::optional<IpAddress> scoped;
  {
    const auto inside = lan.lab.Enter(lan.client);
    scoped = IpAddress::Parse(linkLocal.substr(0, linkLocal.size() - 1) + "%eth0");
  }
  ASSERT_TRUE(scoped);
  for (const std::string& source : {lan.clientAddress6, scoped->ToString(), lan.clientAddress}) {
    SCOPED_TRACE(source);
    const IpAddress chosen = source == scoped->ToString() ? *scoped : *IpAddress::Parse(source);
    for (const Rights rights : {Rights::kRoot, Rights::kPingGroup}) {
      SCOPED_TRACE(RightsName(rights));
      const SearchRun run = RunFromClient(lan, rights, "ff02::1", settings, false, chosen);
      EXPECT_EQ(run.result, 0);
      const std::vector<std::string> listed = OkAddresses(run);
      std::set<std::string> pinged;
      const std::regex from(R"(bytes from ([0-9a-f:]+(%eth0)?):)");
      const std::string interface = source == lan.clientAddress6 ? source : "eth0";
      const std::string ping =
          Peer(lan, rights, "ping", "-6 -n -c 3 -W 1 -I " + interface + " ff02::1%eth0");
      for (auto it = std::sregex_iterator(ping.begin(), ping.end(), from);
           it != std::sregex_iterator(); ++it) {
        pinged.insert((*it)[1]);
      }
      EXPECT_EQ(pinged.size(), 3u) << ping;
      EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), pinged) << ping;
      EXPECT_EQ(listed.size(), 3u) << "the client and its two hosts, each once";
    }
  }
}

TEST(HostSearchIPv6Lab, RangesTooLargeOrWithoutPrefixAndGroupsWithoutInterfaceSendNothing) {
  LAB_REQUIRE();
  lab::LanLab lan(1);
  CountEchoRequests(lan.lab, lan.client, "ip6 daddr 2001:db8:18:4::/64");
  TempSettings settings;
  settings.Set(kSection, "Timeout", 1);
  const std::pair<const char*, int32_t> cases[] = {
      {"2001:db8:18:4::/64", 4104},   {"2001:db8:18:4::10/119", 4104},
      {"2001:db8:18:4::10/", 4104},   {"2001:db8:18:4::10/129", 4104},
      {"2001:db8:18:4::10/1x", 4104}, {"2001:db8:18:4::10", 4105},
      {"ff02::1", 4106},              {"fe80::1/120", 4098},
      {"ff05::1", 4098},              {"ff02::1%eth0/120", 4098},
      {"::/120", 4098},
  };
  for (const auto& [typed, code] : cases) {
    const SearchRun run = RunFromClient(lan, Rights::kRoot, typed, settings);
    EXPECT_EQ(run.result, code) << typed;
    EXPECT_TRUE(run.rows.empty()) << typed;
  }
  EXPECT_EQ(lan.lab.NftCounters(lan.client, "vireo_sweep6", "ip6"), (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace vireo
