// Each probing mode run over the same lab, as root and as an ordinary user
// (one thread's credentials dropped to nobody; the program never holds the
// capability), with the client's net.ipv4.ping_group_range open to nobody
// or closed, and with it closed but vireo-probe installed with the
// capability; ping, tracepath and traceroute run the same way beside it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "net/result_code.h"
#include "lab_network.h"
#include "support/capable_helper.h"
#include "support/process_stats.h"
#include "support/recording_window.h"
#include "support/temp_settings.h"
#include "support/thread_credentials.h"
#include "support/tool_start.h"
#include "tools/ping_thread.h"
#include "tools/service_search_thread.h"
#include "tools/trace_thread.h"
#include "net/ip_address.h"

namespace vireo {
namespace {

using testing::RecordingWindow;
using testing::TempSettings;
using testing::ThreadsInProcess;

using testing::Rights;
using testing::RightsName;

// A run's rows without the time column, and its end code.
struct ToolRun {
  int32_t result = -1;
  std::vector<std::vector<std::string>> rows;
  std::vector<int32_t> questions;
  std::vector<int32_t> questionReasons;
  std::vector<std::string> statuses;
};

class RightsLab : public ::testing::Test {
 protected:
  void SetUp() override {
    LAB_REQUIRE();
    chain_ = std::make_unique<lab::ChainLab>();
    lab::ScopedNamespace inside = chain_->lab.Enter(chain_->target);
    tcpListener_ = Listen(SOCK_STREAM, 22);
    udpListener_ = Listen(SOCK_DGRAM, 53);
  }
  void TearDown() override {
    if (tcpListener_ >= 0) close(tcpListener_);
    if (udpListener_ >= 0) close(udpListener_);
  }

  static int Listen(int type, uint16_t port) {
    const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << port;
    if (type == SOCK_STREAM) {
      EXPECT_EQ(listen(fd, 16), 0);
    }
    return fd;
  }

  void SetRange(Rights rights) {
    const std::string range = rights == Rights::kPingGroup ? "65534 65534" : "1 0";
    ASSERT_EQ(chain_->lab.Run(chain_->client, "sysctl -qw net.ipv4.ping_group_range='" + range + "'"),
              0)
        << chain_->lab.LastOutput();
  }

  // Runs the tool made by `make` from the client with these rights, as the
  // window does, and answers its questions with yes.
  ToolRun RunTool(Rights rights, const std::function<CToolThread*()>& make,
                  lab::EtcFiles etc = lab::EtcFiles::Keep) {
    SetRange(rights);
    std::optional<testing::ScopedCapableHelper> helper;
    if (rights == Rights::kHelper) {
      EXPECT_TRUE(helper.emplace().ok()) << "setcap on a copy of vireo-probe failed";
    }
    RecordingWindow window;
    window.AnswerQuestions(true);
    std::thread([&] {
      lab::ScopedNamespace inside = chain_->lab.Enter(chain_->client, etc);
      const int threadsInside = ThreadsInProcess();
      // The run's threads inherit the dropped credentials; this one keeps
      // root to leave the namespace again.
      std::thread([&] {
        if (rights != Rights::kRoot) {
          ASSERT_TRUE(testing::DropThreadToNobody());
        }
        StartTool(window, make());
        window.WaitForEnd(90000);
      }).join();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (ThreadsInProcess() > threadsInside && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      EXPECT_LE(ThreadsInProcess(), threadsInside) << "threads left behind";
    }).join();
    ToolRun run;
    run.result = window.WaitForEnd(0).value_or(-1);
    for (std::vector<std::string> row : window.RowTexts()) {
      row.erase(row.begin() + 3);  // the time
      run.rows.push_back(row);
    }
    run.questions = window.Questions();
    run.questionReasons = window.QuestionReasons();
    run.statuses = window.Statuses();
    return run;
  }

  // A peer tool run from the client with the same rights.
  lab::CommandResult Peer(Rights rights, const std::string& tool, const std::string& args) {
    SetRange(rights);
    const std::string command =
        rights == Rights::kRoot ? tool + " " + args : testing::AsNobody(tool, args);
    return chain_->lab.Execute(chain_->client, command, std::chrono::seconds(60));
  }

  // The first address a peer's output gives for each hop; `hop` matches the
  // hop number and the address.
  static std::vector<std::string> Addresses(const std::string& output, const std::regex& hop) {
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), hop);
         it != std::sregex_iterator(); ++it) {
      if (std::stoul((*it)[1]) == found.size() + 1) found.push_back((*it)[2]);
    }
    return found;
  }

  // "198. 18.  0.  1" -> "198.18.0.1"
  static std::string Unpadded(std::string padded) {
    padded.erase(std::remove(padded.begin(), padded.end(), ' '), padded.end());
    return padded;
  }

  std::unique_ptr<lab::ChainLab> chain_;
  int tcpListener_ = -1;
  int udpListener_ = -1;
};

TEST_F(RightsLab, ConnectionTestAndHostSearchNeedAnIcmpSocketAndGiveRootsRows) {
  TempSettings settings;
  settings.Set("PingSettings", "TestCount", 3).Set("PingSettings", "TestDelay", 100);
  settings.Set("PingSettings", "NS Lookup", 0).Set("MltPingSettings", "NS Lookup", 0);
  settings.Set("MltPingSettings", "TimeoutDisplay", 1).Set("MltPingSettings", "Timeout", 1);
  const std::string target = chain_->targetAddress;
  const uint32_t mask = inet_addr("255.255.255.252");  // 198.18.2.1 and .2 answer
  auto ping = [&] { return new PingThread(settings.Store(), target, 0, 0, 0); };
  auto sweep = [&] { return new PingThread(settings.Store(), target, 0, 1, mask); };
  auto askMask = [&] { return new PingThread(settings.Store(), target, 0, 1, 0); };

  const ToolRun rootPing = RunTool(Rights::kRoot, ping);
  const ToolRun rootSweep = RunTool(Rights::kRoot, sweep);
  ASSERT_EQ(rootPing.result, 0);
  ASSERT_EQ(rootPing.rows.size(), 3u);
  ASSERT_EQ(rootSweep.result, 0);
  ASSERT_EQ(rootSweep.rows.size(), 2u);
  for (const Rights rights : {Rights::kRoot, Rights::kPingGroup, Rights::kNone, Rights::kHelper}) {
    const bool allowed = rights != Rights::kNone;
    const ToolRun pinged = RunTool(rights, ping);
    const ToolRun swept = RunTool(rights, sweep);
    EXPECT_EQ(pinged.result, allowed ? 0 : 10013) << RightsName(rights);
    EXPECT_EQ(swept.result, allowed ? 0 : 10013) << RightsName(rights);
    if (allowed) {
      EXPECT_EQ(pinged.rows, rootPing.rows) << RightsName(rights);
      EXPECT_EQ(swept.rows, rootSweep.rows) << RightsName(rights);
    } else {
      EXPECT_TRUE(pinged.rows.empty() && swept.rows.empty()) << RightsName(rights);
    }
    // ping fares the same with the same rights (it has no helper).
    if (rights == Rights::kHelper) continue;
    const lab::CommandResult peer = Peer(rights, "ping", "-n -c 3 -i 0.2 -W 2 " + target);
    EXPECT_EQ(peer.status == 0, allowed) << RightsName(rights) << "\n" << peer.output;
  }
  // Only a raw socket can ask for the mask: root's, or the helper's.
  EXPECT_EQ(RunTool(Rights::kPingGroup, askMask).result, 10013);
  lab::Process responder =
      chain_->lab.SpawnResponder(chain_->target, {"--mask", "255.255.255.252", "--kernel-echo"});
  const ToolRun rootAsked = RunTool(Rights::kRoot, askMask);
  ASSERT_EQ(rootAsked.result, 0);
  EXPECT_EQ(rootAsked.rows, rootSweep.rows);
  const ToolRun helperAsked = RunTool(Rights::kHelper, askMask);
  EXPECT_EQ(helperAsked.result, 0);
  EXPECT_EQ(helperAsked.rows, rootAsked.rows);
  EXPECT_TRUE(responder.WaitForOutput("request 2: mask")) << responder.Output();
  // Off the client's own link, a run that cannot send its echoes claims no
  // mask on the status line.
  const ToolRun elsewhere = RunTool(Rights::kNone, askMask);
  EXPECT_EQ(elsewhere.result, 10013);
  EXPECT_TRUE(elsewhere.statuses.empty()) << elsewhere.statuses.front();
  // On its own link the interface's mask stands in for the reply, and the
  // neighbour table finds the hosts without any ICMP right.
  const ToolRun ownLink = RunTool(Rights::kNone, [&] {
    return new PingThread(settings.Store(), chain_->router1Address, 0, 1, 0);
  });
  EXPECT_EQ(ownLink.result, 0);
  EXPECT_FALSE(ownLink.rows.empty());
  ASSERT_FALSE(ownLink.statuses.empty());
  EXPECT_EQ(ownLink.statuses.front().rfind("サブネットマスク ", 0), 0u) << ownLink.statuses.front();
}

TEST_F(RightsLab, RouteTraceGivesTheSameHopsAndWithoutIcmpGoesByUdpAlone) {
  TempSettings settings;
  settings.Set("TrouteSettings", "NS Lookup", 0).Set("TrouteSettings", "Timeout", 1);
  const std::string target = chain_->targetAddress;
  auto trace = [&] { return new TraceThread(settings.Store(), target, 0); };
  const std::vector<std::string> hops = {chain_->router1Address, chain_->router2Address, target};

  for (const int protocol : {0, 1}) {
    settings.Set("TrouteSettings", "Protocol", protocol);
    const ToolRun root = RunTool(Rights::kRoot, trace);
    ASSERT_EQ(root.result, 0);
    ASSERT_EQ(root.rows.size(), 3u);
    EXPECT_EQ(RunTool(Rights::kPingGroup, trace).rows, root.rows) << protocol;
    EXPECT_EQ(RunTool(Rights::kHelper, trace).rows, root.rows) << protocol;
    const ToolRun udpOnly = RunTool(Rights::kNone, trace);
    EXPECT_EQ(udpOnly.result, 0);
    ASSERT_EQ(udpOnly.rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(Unpadded(udpOnly.rows[i][1]), hops[i]) << protocol;
      EXPECT_EQ(udpOnly.rows[i][3], i == 2 ? "到着 ( UDP )" : " ( UDP )") << protocol;
    }
  }

  // The target ignores echo: its hop is decided by the UDP retry, the same
  // with a raw socket and with a datagram socket.
  chain_->lab.Nft(chain_->target, R"(table ip deaf {
  chain input {
    type filter hook input priority 0;
    icmp type echo-request drop
  }
}
)");
  settings.Set("TrouteSettings", "Protocol", 0);
  const ToolRun root = RunTool(Rights::kRoot, trace);
  ASSERT_EQ(root.rows.size(), 3u);
  EXPECT_EQ(root.rows[2][3], "到着 ( UDP )");
  EXPECT_EQ(RunTool(Rights::kPingGroup, trace).rows, root.rows);
  EXPECT_EQ(RunTool(Rights::kHelper, trace).rows, root.rows);
  chain_->lab.Run(chain_->target, "nft delete table ip deaf");

  // The peers, as nobody: tracepath by UDP with no right at all, and
  // traceroute -I by ICMP datagram sockets where the range allows them.
  const lab::CommandResult tracepath = Peer(Rights::kNone, "tracepath", "-n -m 5 " + target);
  EXPECT_EQ(Addresses(tracepath.output, std::regex(R"(\n\s*(\d+):\s+(\d+\.\d+\.\d+\.\d+))")), hops)
      << tracepath.output;
  const lab::CommandResult traceroute =
      Peer(Rights::kPingGroup, "traceroute", "-I -n -N 1 -q 1 -w 2 -m 5 " + target);
  EXPECT_EQ(Addresses(traceroute.output, std::regex(R"(\n\s*(\d+)\s+(\d+\.\d+\.\d+\.\d+))")), hops)
      << traceroute.output;
}

TEST_F(RightsLab, ServiceSearchNeedsNoIcmpForItsPorts) {
  TempSettings settings("PortScanSettings", {{"TestDelay", 10},
                                             {"Timeout", 1},
                                             {"InquiryType", 2},
                                             {"ErrorDisplay", 1}});
  const std::string target = chain_->targetAddress;
  auto search = [&] { return new ServiceSearchThread(settings.Store(), target, 0); };
  for (const int tcp : {1, 0}) {
    settings.Set("PortScanSettings", "TCP Mode", tcp);
    settings.Set("PortScanSettings", "StartPort", tcp ? 21 : 52);
    settings.Set("PortScanSettings", "EndPort", tcp ? 23 : 54);
    const ToolRun root = RunTool(Rights::kRoot, search);
    ASSERT_EQ(root.result, 0);
    ASSERT_EQ(root.rows.size(), 3u) << tcp;
    EXPECT_TRUE(root.questions.empty());
    for (const Rights rights : {Rights::kPingGroup, Rights::kNone, Rights::kHelper}) {
      const ToolRun run = RunTool(rights, search);
      EXPECT_EQ(run.result, 0) << RightsName(rights) << tcp;
      auto sorted = [](std::vector<std::vector<std::string>> rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
      };
      EXPECT_EQ(sorted(run.rows), sorted(root.rows)) << RightsName(rights) << tcp;
      // Without an ICMP socket the host cannot be confirmed: the question.
      EXPECT_EQ(run.questions,
                rights == Rights::kNone ? std::vector<int32_t>{1030} : std::vector<int32_t>{})
          << RightsName(rights) << tcp;
      // ...with the line that says why.
      EXPECT_EQ(run.questionReasons,
                rights == Rights::kNone ? std::vector<int32_t>{kNoEchoRightReason} : std::vector<int32_t>{})
          << RightsName(rights) << tcp;
    }
  }
}

// A second IPv6 address on the client that the kernel never picks by itself
// (deprecated), so that only a bound probe leaves from it.
void AddUnpreferredAddress(lab::ChainLab& chain, const std::string& address) {
  chain.lab.AddAddress(chain.client, address + "/64", "eth0", false);
  ASSERT_EQ(chain.lab.Output(chain.client, "ip -6 route get " + chain.targetAddress6 +
                                               " | sed -n 's/.* src \\([^ ]*\\).*/\\1/p'"),
            chain.clientAddress6 + "\n");
}

// Packets the target received from the client's chosen IPv6 address, its
// other IPv6 address and its IPv4 address, counted around `run`.
class SourceCount {
 public:
  SourceCount(lab::ChainLab& chain, const std::string& chosen) : chain_(chain) {
    chain_.lab.Nft(chain_.target, "table inet sources {\n"
                                  "  chain input {\n"
                                  "    type filter hook input priority 0;\n"
                                  "    ip6 saddr " + chosen + " counter\n"
                                  "    ip6 saddr " + chain_.clientAddress6 + " counter\n"
                                  "    ip saddr " + chain_.clientAddress + " counter\n"
                                  "  }\n"
                                  "}\n");
  }
  template <typename Run>
  std::vector<int> Around(Run run) {
    const std::vector<int> before = chain_.lab.NftCounters(chain_.target, "sources", "inet");
    run();
    std::vector<int> after = chain_.lab.NftCounters(chain_.target, "sources", "inet");
    for (std::size_t i = 0; i < after.size() && i < before.size(); ++i) after[i] -= before[i];
    return after;
  }

 private:
  lab::ChainLab& chain_;
};

TEST_F(RightsLab, ProbesOfEveryModeLeaveFromTheChosenIPv6AddressAsPingDashIsDo) {
  const std::string chosenText = "2001:db8:18::3";
  AddUnpreferredAddress(*chain_, chosenText);
  const IpAddress chosen = *IpAddress::Parse(chosenText);
  SourceCount count(*chain_, chosenText);
  TempSettings settings;
  settings.Set("PingSettings", "TestCount", 3).Set("PingSettings", "TestDelay", 100);
  settings.Set("TrouteSettings", "NS Lookup", 0).Set("TrouteSettings", "Timeout", 1);
  settings.Set("PortScanSettings", "TCP Mode", 1).Set("PortScanSettings", "StartPort", 21);
  settings.Set("PortScanSettings", "EndPort", 23).Set("PortScanSettings", "Timeout", 1);
  settings.Set("PortScanSettings", "ErrorDisplay", 1).Set("PortScanSettings", "TestDelay", 10);
  const std::string target = chain_->targetAddress6;
  auto ping = [&] { return new PingThread(settings.Store(), target, chosen, 0, 0); };
  auto trace = [&] { return new TraceThread(settings.Store(), target, chosen); };
  auto search = [&] { return new ServiceSearchThread(settings.Store(), target, chosen); };
  const std::vector<int> none = {0, 0, 0};
  const std::vector<int> threeFromChosen = {3, 0, 0};

  for (const Rights rights : {Rights::kRoot, Rights::kPingGroup, Rights::kNone, Rights::kHelper}) {
    const bool icmp = rights != Rights::kNone;
    ToolRun run;
    const std::vector<int> pinged = count.Around([&] { run = RunTool(rights, ping); });
    EXPECT_EQ(run.result, icmp ? 0 : 10013) << RightsName(rights);
    EXPECT_EQ(run.rows.size(), icmp ? 3u : 0u) << RightsName(rights);
    for (const std::vector<std::string>& row : run.rows) EXPECT_EQ(row[1], target) << RightsName(rights);
    EXPECT_EQ(pinged, icmp ? threeFromChosen : none) << RightsName(rights);
    // ping -I with the same rights sends the same from the same address.
    if (rights != Rights::kHelper) {
      lab::CommandResult peer;
      const std::vector<int> peerPinged = count.Around(
          [&] { peer = Peer(rights, "ping", "-6 -n -c 3 -i 0.2 -W 2 -I " + chosenText + " " + target); });
      EXPECT_EQ(peer.status == 0, icmp) << RightsName(rights) << "\n" << peer.output;
      EXPECT_EQ(peerPinged, pinged) << RightsName(rights) << "\n" << peer.output;
    }

    // The trace, by UDP where no ICMP socket may be had, and the service search.
    const std::vector<int> traced = count.Around([&] { run = RunTool(rights, trace); });
    EXPECT_EQ(run.result, 0) << RightsName(rights);
    ASSERT_EQ(run.rows.size(), 3u) << RightsName(rights);
    EXPECT_EQ(run.rows[2][1], target) << RightsName(rights);
    EXPECT_GT(traced[0], 0) << RightsName(rights);
    EXPECT_EQ(traced[1] + traced[2], 0) << RightsName(rights);
    for (const int tcp : {1, 0}) {
      settings.Set("PortScanSettings", "TCP Mode", tcp);
      const std::vector<int> searched = count.Around([&] { run = RunTool(rights, search); });
      EXPECT_EQ(run.result, 0) << RightsName(rights) << " tcp " << tcp;
      EXPECT_EQ(run.rows.size(), 3u) << RightsName(rights) << " tcp " << tcp;
      EXPECT_GE(searched[0], 3) << RightsName(rights) << " tcp " << tcp;
      EXPECT_EQ(searched[1] + searched[2], 0) << RightsName(rights) << " tcp " << tcp;
    }
  }
}

TEST_F(RightsLab, AChosenAddressDecidesTheFamilyOfANameAndRefusesALiteralOfTheOther) {
  const std::string chosenText = "2001:db8:18::3";
  AddUnpreferredAddress(*chain_, chosenText);
  chain_->lab.WriteEtcFile(chain_->client, "hosts",
                           chain_->targetAddress + " both.lab\n" + chain_->targetAddress6 + " both.lab\n");
  const IpAddress chosen6 = *IpAddress::Parse(chosenText);
  const IpAddress chosen4 = IpAddress::FromIPv4(lab::Address(chain_->clientAddress));
  SourceCount count(*chain_, chosenText);
  TempSettings settings;
  settings.Set("PingSettings", "TestCount", 3).Set("PingSettings", "TestDelay", 100);
  settings.Set("PingSettings", "NS Lookup", 0).Set("TrouteSettings", "NS Lookup", 0);
  settings.Set("TrouteSettings", "Timeout", 1);
  settings.Set("PortScanSettings", "TCP Mode", 1).Set("PortScanSettings", "StartPort", 22);
  settings.Set("PortScanSettings", "EndPort", 22).Set("PortScanSettings", "Timeout", 1);
  settings.Set("PortScanSettings", "ErrorDisplay", 1);
  using Make = std::function<CToolThread*(const std::string&, const IpAddress&)>;
  struct Mode {
    const char* name;
    bool addressColumn;
    Make make;
  } const modes[] = {
      {"connection test", true, [&](const std::string& t, const IpAddress& a) {
         return new PingThread(settings.Store(), t, a, 0, 0); }},
      {"route trace", true, [&](const std::string& t, const IpAddress& a) {
         return new TraceThread(settings.Store(), t, a); }},
      {"service search", false, [&](const std::string& t, const IpAddress& a) {
         return new ServiceSearchThread(settings.Store(), t, a); }},
  };
  const std::string padded4 = "198. 18.  2.  2";
  for (const auto& [mode, addressColumn, make] : modes) {
    // A literal of the other family: 10047 before anything is sent.
    for (const auto& [typed, source] : {std::pair{chain_->targetAddress, chosen6},
                                        std::pair{chain_->targetAddress6, chosen4}}) {
      ToolRun run;
      const std::vector<int> sent = count.Around(
          [&] { run = RunTool(Rights::kRoot, [&] { return make(typed, source); }); });
      EXPECT_EQ(run.result, 10047) << mode << " " << typed;
      EXPECT_TRUE(run.rows.empty()) << mode << " " << typed;
      EXPECT_EQ(sent, std::vector<int>({0, 0, 0})) << mode << " " << typed;
    }
    // A name with both: the chosen address's family, whatever the stored choice.
    for (const int stored : {0, 1}) {
      settings.Set("PingSettings", "AddressFamily", stored)
          .Set("TrouteSettings", "AddressFamily", stored)
          .Set("PortScanSettings", "AddressFamily", stored);
      ToolRun run;
      std::vector<int> sent = count.Around([&] {
        run = RunTool(Rights::kRoot, [&] { return make("both.lab", chosen6); }, lab::EtcFiles::Bind);
      });
      EXPECT_EQ(run.result, 0) << mode << " stored " << stored;
      ASSERT_FALSE(run.rows.empty()) << mode;
      if (addressColumn) {
        EXPECT_EQ(run.rows.back()[1], chain_->targetAddress6) << mode;
      }
      EXPECT_GT(sent[0], 0) << mode << " stored " << stored;
      EXPECT_EQ(sent[1] + sent[2], 0) << mode << " stored " << stored;
      sent = count.Around([&] {
        run = RunTool(Rights::kRoot, [&] { return make("both.lab", chosen4); }, lab::EtcFiles::Bind);
      });
      EXPECT_EQ(run.result, 0) << mode << " stored " << stored;
      ASSERT_FALSE(run.rows.empty()) << mode;
      if (addressColumn) {
        EXPECT_EQ(run.rows.back()[1], padded4) << mode;
      }
      EXPECT_EQ(sent[0] + sent[1], 0) << mode << " stored " << stored;
      EXPECT_GT(sent[2], 0) << mode << " stored " << stored;
    }
  }
}

}  // namespace
}  // namespace vireo
