// The host search on a lab LAN: client 198.18.4.1 and hosts 198.18.4.10,
// .11, .12 behind one bridge.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "lab_network.h"
#include "net/ipv4_address.h"
#include "support/thread_credentials.h"
#include "tools/subnet_plan.h"
#include "tools/ping_test_support.h"
#include "workers/probe_total.h"
#include "workers/row_state.h"

namespace vireo {
namespace {

using testing::AllLampsOff;
using testing::LampOnCount;
using testing::PingStart;
using testing::RecordingWindow;
using testing::RunPing;
using testing::StartPing;
using testing::TempSettings;
using testing::WaitForLampOn;

constexpr const char* kSection = "MltPingSettings";

std::string Padded(const std::string& dotted) { return FormatPaddedAddress(lab::Address(dotted)); }

std::string Number(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%5d", n);
  return text;
}

// Settings for a quick sweep: 1 s timeout, no name lookups, and no rows for
// the host unreachable errors the client's own kernel reports when an
// address gets no ARP answer (they come in 1 to 3 s, around the timeout).
void QuickSweep(TempSettings& settings) {
  settings.Set(kSection, "Timeout", 1).Set(kSection, "NS Lookup", 0).Set(kSection, "ErrorDisplay", 0);
}

TEST(HostSearchLab, SweepOfA24ListsExactlyTheHostsFpingFindsAlive) {
  LAB_REQUIRE();
  lab::LanLab lan(3);
  // The middle host is up (it answers ARP) but ignores echo requests.
  lab::Process silent = lan.lab.SpawnResponder(lan.hosts[1], {"--silent"});
  const std::string fping =
      lan.lab.Output(lan.client, "fping -a -q -r 1 -t 300 -g 198.18.4.0/24; true",
                     std::chrono::seconds(30));
  std::vector<std::string> alive;
  std::istringstream lines(fping);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) alive.push_back(line);
  }
  ASSERT_EQ(alive, (std::vector<std::string>{"198.18.4.1", "198.18.4.10", "198.18.4.12"})) << fping;

  // After fping: what the sweep itself puts on the wire.
  lan.lab.Nft(lan.client,
              "table ip vireo_sweep {\n"
              "  chain out { type filter hook output priority 0;\n"
              "    icmp type echo-request ip daddr 198.18.4.1-198.18.4.254 ip ttl 225 ip length 28 counter\n"
              "    icmp type echo-request counter\n"
              "  }\n"
              "}\n");
  const auto inside = lan.lab.Enter(lan.client);
  RecordingWindow window;
  TempSettings settings;
  QuickSweep(settings);
  // The connection test's own values do not apply to a sweep.
  settings.Set("PingSettings", "TTL", 7).Set("PingSettings", "PacketSize", 100);
  settings.Set("PingSettings", "TestDelay", 10);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunPing(window, settings, {"198.18.4.11", 0, 1, inet_addr("255.255.255.0")}, 60000), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(253 * 100 - 2))
      << "254 requests 100 ms apart";
  EXPECT_EQ(ProbeTotal.load(), 254);
  EXPECT_EQ(lan.lab.NftCounters(lan.client, "vireo_sweep"), (std::vector<int>{254, 254}))
      << "one request per host, TTL 225, no data\n"
      << lan.lab.Output(lan.client, "nft list table ip vireo_sweep");
  auto rows = window.Rows();
  auto texts = window.RowTexts();
  // The silent host answered ARP: listed apart from the hosts that answer,
  // once its time is up.
  ASSERT_EQ(texts.size(), alive.size() + 1);
  EXPECT_EQ(rows.back().state, kRowLinkOnly);
  EXPECT_EQ(texts.back(), (std::vector<std::string>{Number(11), Padded("198.18.4.11"), "", "", "",
                                                    "リンク上に存在 ( エコー応答なし )"}));
  rows.pop_back();
  texts.pop_back();
  for (std::size_t i = 0; i < alive.size(); ++i) {
    EXPECT_EQ(rows[i].state, 2);
    const int lastOctet = std::stoi(alive[i].substr(alive[i].rfind('.') + 1));
    EXPECT_EQ(texts[i][0], Number(lastOctet)) << "probe k goes to network + k + 1";
    EXPECT_EQ(texts[i][1], Padded(alive[i]));
    EXPECT_EQ(texts[i][2], "");
    EXPECT_EQ(texts[i][4], " 64");
    EXPECT_EQ(texts[i][5], "ＯＫ");
  }
  EXPECT_EQ(window.HostRequests(), 0);
  EXPECT_TRUE(AllLampsOff(window));
  EXPECT_TRUE(silent.WaitForOutput("request 1: echo")) << "the silent host was probed too";
}

TEST(HostSearchLab, SmallSubnetsGiveTheirRows) {
  LAB_REQUIRE();
  struct Case {
    const char* what;
    std::vector<std::string> responder;  // on 198.18.4.10; empty: none
    const char* target;
    const char* mask;  // "自動取得" = 0
    std::vector<std::pair<const char*, int>> settings;
    int32_t probeTotal;
    // Expected rows in the order shown: number, RowState, address, status.
    std::vector<std::tuple<int, int32_t, std::string, std::string>> rows;
  };
  lab::LanLab lan(3);
  const std::string ok = "ＯＫ";
  const std::string timeout = "タイムアウト";
  // An answer is queued at once; a timeout only when the probe's time is up.
  const Case cases[] = {
      {"255.255.255.252: two probes, timeouts shown", {}, "198.18.4.10", "255.255.255.252",
       {{"TimeoutDisplay", 1}}, 2, {{2, 2, "198.18.4.10", ok}, {1, 0, "", timeout}}},
      {"255.255.255.252 with timeouts hidden", {}, "198.18.4.10", "255.255.255.252", {}, 2,
       {{2, 2, "198.18.4.10", ok}}},
      {"the network address itself with HostForm 0", {}, "198.18.4.8", "255.255.255.252",
       {{"HostForm", 0}}, 2, {{2, 2, "198.18.4.10", ok}}},
      {"an address nobody holds, reported by the client's kernel", {}, "198.18.4.10",
       "255.255.255.252", {{"ErrorDisplay", 1}, {"Timeout", 5}}, 2,
       {{2, 2, "198.18.4.10", ok}, {1, 1, "198.18.4.1", "ホスト到着不可"}}},
      {"255.255.255.254: nothing to probe", {}, "198.18.4.10", "255.255.255.254", {}, 0, {}},
      {"自動取得 answered by the target", {"--mask", "255.255.255.240", "--kernel-echo"},
       "198.18.4.10", "自動取得", {}, 14,
       {{1, 2, "198.18.4.1", ok}, {10, 2, "198.18.4.10", ok}, {11, 2, "198.18.4.11", ok},
        {12, 2, "198.18.4.12", ok}}},
  };
  const auto inside = lan.lab.Enter(lan.client);
  for (const Case& c : cases) {
    std::optional<lab::Process> responder;
    if (!c.responder.empty()) responder.emplace(lan.lab.SpawnResponder(lan.hosts[0], c.responder));
    RecordingWindow window;
    TempSettings settings;
    QuickSweep(settings);
    for (const auto& [key, value] : c.settings) settings.Set(kSection, key, value);
    const uint32_t mask = std::string(c.mask) == "自動取得" ? 0 : inet_addr(c.mask);
    EXPECT_EQ(RunPing(window, settings, {c.target, 0, 1, mask}), 0) << c.what;
    EXPECT_EQ(ProbeTotal.load(), c.probeTotal) << c.what;
    const auto rows = window.Rows();
    const auto texts = window.RowTexts();
    ASSERT_EQ(rows.size(), c.rows.size()) << c.what;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& [number, state, address, status] = c.rows[i];
      EXPECT_EQ(texts[i][0], Number(number)) << c.what;
      EXPECT_EQ(rows[i].state, state) << c.what;
      EXPECT_EQ(texts[i][1], address.empty() ? "" : Padded(address)) << c.what;
      EXPECT_EQ(texts[i][5], status) << c.what;
    }
    EXPECT_TRUE(AllLampsOff(window)) << c.what;
    EXPECT_EQ(window.Statuses(), std::vector<std::string>{}) << c.what << ": the mask was not the interface's";
  }
}

TEST(HostSearchLab, UnansweredMaskQueryGivesUpAfterFiveRequests) {
  LAB_REQUIRE();
  // Behind the routers, outside every network of the client's own.
  lab::ChainLab chain;
  // The target answers the mask request, but from router1: that answer does
  // not count. Router2 is a plain Linux host, which answers no mask request.
  lab::Process elsewhere =
      chain.lab.SpawnResponder(chain.target, {"--mask", "255.255.255.0", "--kernel-echo", "--from",
                                              chain.router1FarAddress});
  const auto inside = chain.lab.Enter(chain.client);
  RecordingWindow fromElsewhere;
  RecordingWindow silent;
  TempSettings settings;
  const auto start = std::chrono::steady_clock::now();
  StartPing(fromElsewhere, settings, {chain.targetAddress, 0, 1, 0});
  StartPing(silent, settings, {chain.router2FarAddress, 0, 1, 0});
  EXPECT_EQ(fromElsewhere.WaitForEnd(10000), std::optional<int32_t>(4099));
  EXPECT_EQ(silent.WaitForEnd(10000), std::optional<int32_t>(4099));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000 - 5))
      << "five waits of a second each";
  for (const RecordingWindow* window : {&fromElsewhere, &silent}) {
    EXPECT_EQ(LampOnCount(*window, 4), 5) << "the receive lamp blinks once per request";
    EXPECT_TRUE(AllLampsOff(*window));
    EXPECT_TRUE(window->Rows().empty());
    EXPECT_TRUE(window->Statuses().empty());
  }
  EXPECT_TRUE(elsewhere.WaitForOutput("request 5: mask")) << elsewhere.Output();
  EXPECT_TRUE(elsewhere.WaitForOutput("reply 5:")) << elsewhere.Output();
  EXPECT_EQ(elsewhere.Output().find("request 6:"), std::string::npos);
}

// The live hosts fping finds on `prefix` from inside `host`.
std::vector<std::string> FpingAlive(lab::Lab& lab, const std::string& host, const std::string& prefix) {
  const std::string output = lab.Output(host, "fping -a -q -r 1 -t 300 -g " + prefix + "; true",
                                        std::chrono::seconds(30));
  std::vector<std::string> alive;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) alive.push_back(line);
  }
  return alive;
}

std::vector<std::string> AnsweringAddresses(const RecordingWindow& window) {
  std::vector<std::string> addresses;
  for (const auto& row : window.RowTexts()) {
    if (row[5] == "ＯＫ") addresses.push_back(UnpadAddress(row[1]));
  }
  return addresses;
}

TEST(HostSearchLab, APrefixTypedWithTheTargetSweepsExactlyThatSubnetWhateverTheClass) {
  LAB_REQUIRE();
  // The client on a class C LAN (198.18.4.0/24) and on a class B link-local
  // one (169.254.67.0/24, never routed anywhere).
  lab::LanLab lan(2);
  const std::string classB = lan.lab.AddHost("classb");
  lan.lab.Link(lan.client, "169.254.67.1/24", classB, "169.254.67.2/24");
  lan.lab.Nft(lan.client,
              "table ip vireo_sweep {\n"
              "  chain out { type filter hook output priority 0;\n"
              "    icmp type echo-request ip daddr 198.18.4.1-198.18.4.254 counter\n"
              "    icmp type echo-request ip daddr 169.254.67.1-169.254.67.254 counter\n"
              "    icmp type echo-request counter\n"
              "  }\n"
              "}\n");
  const auto inside = lan.lab.Enter(lan.client);
  TempSettings settings;
  QuickSweep(settings);

  // Beyond the mask list's limit, or no number: refused before any packet
  // with the code of an unusable mask; the target is judged first.
  const std::pair<const char*, int32_t> refused[] = {
      {"198.18.4.0/21", 4100}, {"198.18.4.0/31", 4100}, {"198.18.4.0/", 4100},
      {"198.18.4.0/2x", 4100}, {"0.0.0.0/24", 4098},    {"/24", 4098},
      {"224.0.0.0/24", 4101},
  };
  for (const auto& [target, code] : refused) {
    RecordingWindow window;
    EXPECT_EQ(RunPing(window, settings, {target, 0, 1, 0}), code) << target;
  }
  EXPECT_EQ(lan.lab.NftCounters(lan.client, "vireo_sweep"), (std::vector<int>{0, 0, 0}));

  // The mask list says /30 and "自動取得"; the typed /24 decides. One sweep
  // after the other: two runs made within the same 50 ms share an echo
  // identifier, and each would take the other's answers from the client's
  // own addresses.
  RecordingWindow classC, classBWindow;
  StartPing(classC, settings, {"198.18.4.77/24", 0, 1, inet_addr("255.255.255.252")});
  EXPECT_EQ(classC.AwaitEnd(60000), std::optional<int32_t>(0));
  StartPing(classBWindow, settings, {"169.254.67.200/24", 0, 1, 0});
  EXPECT_EQ(classBWindow.AwaitEnd(60000), std::optional<int32_t>(0));
  EXPECT_EQ(lan.lab.NftCounters(lan.client, "vireo_sweep"), (std::vector<int>{254, 254, 508}))
      << "exactly the two /24s, once each";
  EXPECT_EQ(LampOnCount(classBWindow, 4), 1) << "no mask request before the sweep";

  const std::vector<std::string> aliveC = FpingAlive(lan.lab, lan.client, "198.18.4.0/24");
  const std::vector<std::string> aliveB = FpingAlive(lan.lab, lan.client, "169.254.67.0/24");
  EXPECT_EQ(aliveC, (std::vector<std::string>{"198.18.4.1", "198.18.4.10", "198.18.4.11"}));
  EXPECT_EQ(aliveB, (std::vector<std::string>{"169.254.67.1", "169.254.67.2"}));
  EXPECT_EQ(AnsweringAddresses(classC), aliveC);
  EXPECT_EQ(AnsweringAddresses(classBWindow), aliveB);
}

TEST(HostSearchLab, UnansweredMaskQueryOnTheClientsOwnNetworkUsesItsPrefix) {
  LAB_REQUIRE();
  lab::LanLab lan(2);  // plain Linux hosts: no mask request is answered
  std::string interfaceName;
  {
    const auto inside = lan.lab.Enter(lan.client);
    interfaceName = LocalNetworkOf(lab::Address(lan.hostAddresses[1]), 0).value_or(LocalNetwork{}).interfaceName;
  }
  ASSERT_FALSE(interfaceName.empty());
  const std::string note = "サブネットマスク 255.255.255.0 はインタフェース " + interfaceName + " から";
  const std::vector<std::string> alive = FpingAlive(lan.lab, lan.client, "198.18.4.0/24");
  ASSERT_EQ(alive, (std::vector<std::string>{"198.18.4.1", "198.18.4.10", "198.18.4.11"}));

  // As root the five requests go unanswered first; as a user without the
  // right to send them, the interface's prefix is taken at once.
  ASSERT_EQ(lan.lab.Run(lan.client, "sysctl -qw net.ipv4.ping_group_range='65534 65534'"), 0);
  for (const bool privileged : {true, false}) {
    RecordingWindow window;
    TempSettings settings;
    QuickSweep(settings);
    std::thread([&] {
      const auto inside = lan.lab.Enter(lan.client);
      // The run inherits the dropped credentials; this thread keeps root to
      // leave the namespace again.
      std::thread([&] {
        if (!privileged) {
          ASSERT_TRUE(testing::DropThreadToNobody());
        }
        StartPing(window, settings, {lan.hostAddresses[1], 0, 1, 0});
        window.AwaitEnd(60000);
      }).join();
    }).join();
    EXPECT_EQ(window.WaitForEnd(0), std::optional<int32_t>(0)) << privileged;
    EXPECT_EQ(LampOnCount(window, 4), privileged ? 6 : 1) << "five mask requests, then the sweep";
    EXPECT_EQ(ProbeTotal.load(), 254);
    EXPECT_EQ(window.Statuses(), std::vector<std::string>{note});
    EXPECT_EQ(AnsweringAddresses(window), alive) << privileged;
  }
}

TEST(HostSearchLab, StopDuringTheMaskQueryEndsWithOne) {
  LAB_REQUIRE();
  lab::LanLab lan(1);
  const auto inside = lan.lab.Enter(lan.client);
  RecordingWindow window;
  TempSettings settings;
  auto queue = StartPing(window, settings, {lan.hostAddresses[0], 0, 1, 0});
  ASSERT_TRUE(WaitForLampOn(window, 4, 1, 5000));
  queue->PostQuit();
  EXPECT_EQ(window.WaitForEnd(2000), std::optional<int32_t>(1));
  EXPECT_TRUE(AllLampsOff(window));
}

}  // namespace
}  // namespace vireo
