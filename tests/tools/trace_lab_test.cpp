// The route trace against real kernels: a client, two forwarding routers and
// a target in network namespaces, shaped per case with nft and the responder.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lab_network.h"
#include "net/ipv4_address.h"
#include "support/process_stats.h"
#include "support/recording_window.h"
#include "support/tool_start.h"
#include "tools/trace_thread.h"

namespace vireo {
namespace {

using namespace std::chrono_literals;
using testing::CpuSeconds;

struct LabRow {
  std::string address;  // dotted, or "＜不明＞"
  std::string status;
  int32_t state;
};

struct LabRun {
  int32_t result = -1;
  std::vector<std::string> hops;       // "No" column, unpadded
  std::vector<LabRow> rows;
  std::vector<std::string> timeTexts;  // "%5ums"
};

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

// A settings file of its own for every run, with 1 s timeouts.
class LabSettings {
 public:
  explicit LabSettings(std::map<std::string, int> values)
      : path_(std::filesystem::temp_directory_path() /
              ("vireo_trace_lab_" + std::to_string(getpid()) + "_" + std::to_string(next_++) +
               ".ini")),
        store_(path_) {
    store_.WriteInt("TrouteSettings", "Timeout", 1);
    store_.WriteInt("TrouteSettings", "NS Lookup", 0);
    for (const auto& [key, value] : values) store_.WriteInt("TrouteSettings", key, value);
  }
  ~LabSettings() { std::filesystem::remove(path_); }
  const SettingsStore& Store() const { return store_; }

 private:
  static inline int next_ = 0;
  std::filesystem::path path_;
  SettingsStore store_;
};

// Runs a trace from the client as the window would start it. whileRunning
// gets the tool's queue (to post a stop) and the window.
LabRun Trace(lab::ChainLab& chain, const std::string& target, std::map<std::string, int> settings,
             std::function<void(ThreadQueue&, testing::RecordingWindow&)> whileRunning = {},
             uint32_t interfaceAddress = 0) {
  LabSettings file(std::move(settings));
  testing::RecordingWindow window;
  LabRun run;
  {
    lab::ScopedNamespace inside = chain.lab.Enter(chain.client);
    auto* thread = new TraceThread(file.Store(), target, interfaceAddress);
    std::shared_ptr<ThreadQueue> queue = StartTool(window, thread);
    if (whileRunning) whileRunning(*queue, window);
    run.result = window.AwaitEnd(60000).value_or(-1);
  }
  const auto texts = window.RowTexts();
  const auto rows = window.Rows();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    run.hops.push_back(Trim(texts[i][0]));
    run.rows.push_back({UnpadAddress(texts[i][1]), texts[i][4], rows[i].state});
    run.timeTexts.push_back(texts[i][3]);
  }
  return run;
}

// Hop addresses as traceroute prints them with -n -q1; "*" for no answer.
std::vector<std::string> TracerouteHops(lab::ChainLab& chain, const std::string& mode) {
  const std::string output = chain.lab.Output(
      chain.client, "traceroute " + mode + " -n -q1 -w1 -m5 " + chain.targetAddress);
  std::vector<std::string> hops;
  const std::regex line(R"(^\s*\d+\s+(\S+))");
  std::istringstream lines(output);
  std::string text;
  std::getline(lines, text);  // the heading
  while (std::getline(lines, text)) {
    std::smatch match;
    if (std::regex_search(text, match, line)) hops.push_back(match[1]);
  }
  return hops;
}

std::string Table(const std::string& rules) { return "table ip vireo_trace {\n" + rules + "\n}\n"; }

// Packets of every counter of the client's table, in rule order.
std::vector<int> Counters(lab::ChainLab& chain) {
  return chain.lab.NftCounters(chain.client, "vireo_trace");
}

TEST(TraceLab, TracesAsTheRoutersAnswer) {
  LAB_REQUIRE();
  const std::string kRouter1 = "198.18.0.1", kRouter2 = "198.18.1.2", kTarget = "198.18.2.2";
  struct Case {
    const char* what;
    std::map<std::string, int> settings;
    std::function<void(lab::ChainLab&, std::vector<lab::Process>&)> shape;
    std::vector<std::string> hops;
    std::vector<LabRow> rows;
    // After the run: what the engine ignored really reached the client.
    std::function<void(lab::ChainLab&)> check = {};
  };
  const Case cases[] = {
      {"all answering",
       {},
       {},
       {"1", "2", "3"},
       {{kRouter1, " ( ICMP )", 3}, {kRouter2, " ( ICMP )", 3}, {kTarget, "到着 ( ICMP )", 5}}},
      {"router2 drops the echo requests that expire there, passes UDP",
       {},
       [](lab::ChainLab& chain, std::vector<lab::Process>&) {
         chain.lab.Nft(chain.router2,
                       Table("chain pre { type filter hook prerouting priority -300;\n"
                             "  ip ttl 1 icmp type echo-request drop\n}"));
       },
       {"1", "2", "3"},
       {{kRouter1, " ( ICMP )", 3}, {kRouter2, " ( UDP )", 3}, {kTarget, "到着 ( ICMP )", 5}}},
      {"router2 answers nothing",
       {},
       [](lab::ChainLab& chain, std::vector<lab::Process>&) {
         chain.lab.Nft(chain.router2,
                       Table("chain out { type filter hook output priority 0;\n"
                             "  icmp type time-exceeded drop\n}"));
       },
       {"1", "2", "3"},
       {{kRouter1, " ( ICMP )", 3}, {"＜不明＞", "タイムアウト", 4}, {kTarget, "到着 ( ICMP )", 5}}},
      {"UDP first to a closed port",
       {{"Protocol", 1}},
       {},
       {"1", "2", "3"},
       {{kRouter1, " ( UDP )", 3}, {kRouter2, " ( UDP )", 3}, {kTarget, "到着 ( UDP )", 5}}},
      {"router2 rejects with host unreachable",
       {},
       [](lab::ChainLab& chain, std::vector<lab::Process>&) {
         chain.lab.Nft(chain.router2,
                       Table("chain passing { type filter hook forward priority 0;\n"
                             "  ip daddr 198.18.2.2 reject with icmp type host-unreachable\n}"));
       },
       {"1", "2", "3"},
       {{kRouter1, " ( ICMP )", 3},
        {kRouter2, " ( ICMP )", 3},
        {kRouter2, "ホスト到着不可 ( ICMP )", 6}}},
      {"hops 5 to 7 of a target that drops everything",
       {{"StartHop", 5}, {"MaxHop", 7}},
       [](lab::ChainLab& chain, std::vector<lab::Process>&) {
         chain.lab.Nft(chain.target, Table("chain in { type filter hook input priority 0; policy drop; }"));
       },
       {"5", "6", "7"},
       {{"＜不明＞", "タイムアウト", 4}, {"＜不明＞", "タイムアウト", 4}, {"＜不明＞", "タイムアウト", 4}}},
      {"echo replies come from another address: ignored, UDP decides",
       {},
       [](lab::ChainLab& chain, std::vector<lab::Process>& processes) {
         processes.push_back(chain.lab.SpawnResponder(chain.target, {"--from", "198.18.2.9"}));
         chain.lab.Nft(chain.client, Table("chain in { type filter hook input priority 0;\n"
                                           "  ip saddr 198.18.2.9 icmp type echo-reply counter\n}"));
       },
       {"1", "2", "3"},
       {{kRouter1, " ( ICMP )", 3}, {kRouter2, " ( ICMP )", 3}, {kTarget, "到着 ( UDP )", 5}},
       [](lab::ChainLab& chain) { EXPECT_EQ(Counters(chain), std::vector<int>{1}); }},
      {"port unreachable quotes another local port: ignored, ICMP decides",
       {{"Protocol", 1}},
       [](lab::ChainLab& chain, std::vector<lab::Process>& processes) {
         processes.push_back(chain.lab.SpawnResponder(
             chain.target, {"--udp-unreachable", "--quote-source-port", "9", "--kernel-echo"}));
         chain.lab.Nft(chain.client,
                       Table("chain in { type filter hook input priority 0;\n"
                             "  ip saddr 198.18.2.2 icmp type destination-unreachable counter\n}"));
       },
       {"1", "2", "3"},
       {{kRouter1, " ( UDP )", 3}, {kRouter2, " ( UDP )", 3}, {kTarget, "到着 ( ICMP )", 5}},
       [](lab::ChainLab& chain) { EXPECT_EQ(Counters(chain), std::vector<int>{1}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lab::ChainLab chain;
    std::vector<lab::Process> processes;
    if (c.shape) c.shape(chain, processes);
    const LabRun run = Trace(chain, chain.targetAddress, c.settings);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.hops, c.hops);
    ASSERT_EQ(run.rows.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(run.rows[i].address, c.rows[i].address) << "row " << i;
      EXPECT_EQ(run.rows[i].status, c.rows[i].status) << "row " << i;
      EXPECT_EQ(run.rows[i].state, c.rows[i].state) << "row " << i;
    }
    if (c.check) c.check(chain);
  }
}

TEST(TraceLab, IcmpFirstTraceSendsOneEchoPerHopAndNoUdp) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  chain.lab.Nft(chain.client,
                Table("chain out { type filter hook output priority 0;\n"
                      "  icmp type echo-request icmp sequence 0 counter\n"
                      "  icmp type echo-request icmp sequence 1 counter\n"
                      "  icmp type echo-request icmp sequence 2 counter\n"
                      "  icmp type echo-request counter\n"
                      "  meta l4proto udp counter\n}"));
  const LabRun run = Trace(chain, chain.targetAddress, {});
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.rows.size(), 3u);
  EXPECT_EQ(Counters(chain), (std::vector<int>{1, 1, 1, 3, 0}));
}

TEST(TraceLab, StopDuringATraceEndsWithOne) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  chain.lab.Nft(chain.target, Table("chain in { type filter hook input priority 0; policy drop; }"));
  const LabRun run = Trace(chain, chain.targetAddress, {{"Timeout", 600}},
                           [](ThreadQueue& queue, testing::RecordingWindow& window) {
                             // Router1's row is there; the target will keep it waiting.
                             ASSERT_TRUE(window.WaitForRows(2, 10000));
                             queue.PostQuit();
                           });
  EXPECT_EQ(run.result, 1);
  ASSERT_EQ(run.rows.size(), 2u);
  EXPECT_EQ(run.rows[1].address, chain.router2Address);
}

TEST(TraceLab, ProbesLeaveFromTheChosenInterface) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  const LabRun bound = Trace(chain, chain.targetAddress, {}, {}, lab::Address(chain.clientAddress));
  EXPECT_EQ(bound.result, 0);
  EXPECT_EQ(bound.rows.size(), 3u);
  // An address the client does not have cannot be bound: the run ends with
  // WSAEADDRNOTAVAIL and shows nothing.
  const LabRun foreign = Trace(chain, chain.targetAddress, {}, {}, lab::Address("198.18.9.9"));
  EXPECT_EQ(foreign.result, 10049);
  EXPECT_TRUE(foreign.rows.empty());
}

TEST(TraceLab, HopsEqualThoseOfTraceroute) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  for (const auto& [protocol, mode] : {std::pair{0, "-I"}, std::pair{1, "-U"}}) {
    SCOPED_TRACE(mode);
    const LabRun run = Trace(chain, chain.targetAddress, {{"Protocol", protocol}});
    std::vector<std::string> addresses;
    for (const LabRow& row : run.rows) addresses.push_back(row.address);
    EXPECT_EQ(addresses, TracerouteHops(chain, mode));
  }
}

// Not a speed test: it reports what a trace costs, and only a loop that
// spins instead of waiting would fail it.
TEST(TraceLab, BenchmarkAgainstTraceroute) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  // A silent hop makes the trace wait two full timeouts.
  chain.lab.Nft(chain.router2, Table("chain out { type filter hook output priority 0;\n"
                                     "  icmp type time-exceeded drop\n}"));
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  const LabRun run = Trace(chain, chain.targetAddress, {});
  const double cpu = CpuSeconds() - cpuStart;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  ASSERT_EQ(run.result, 0);

  const std::string traceroute = chain.lab.Output(
      chain.client, "traceroute -I -n -q1 -w1 -m5 " + chain.targetAddress);
  std::cout << "route trace: wall " << wall * 1000 << " ms, CPU " << cpu * 1000 << " ms ("
            << 100 * cpu / wall << " % of wall)\nhop times:";
  for (const std::string& time : run.timeTexts) std::cout << " [" << time << "]";
  std::cout << "\ntraceroute -I on the same path:\n" << traceroute;
  RecordProperty("wall_ms", static_cast<int>(wall * 1000));
  RecordProperty("cpu_ms", static_cast<int>(cpu * 1000));
  EXPECT_LT(cpu, wall * 0.25);
}

}  // namespace
}  // namespace vireo
