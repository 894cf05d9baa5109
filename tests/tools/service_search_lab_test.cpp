#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "lab_network.h"
#include "support/thread_credentials.h"
#include "support/process_stats.h"
#include "support/recording_window.h"
#include "support/tool_start.h"
#include "tools/port_probe_thread.h"
#include "tools/row_timing_window.h"
#include "tools/service_search_thread.h"
#include "tools/service_test_support.h"
#include "workers/probe_total.h"

// The service search against real kernels: a client and a target on one
// link; the target has TCP and UDP listeners of the test's own, ports that
// nft drops or rejects, and closed ports the kernel refuses.
namespace vireo {
namespace {

using testing::RecordingWindow;
using testing::TempSettings;
using testing::ThreadsInProcess;
using Settings = std::map<std::string, int>;

constexpr const char* kClientCidr = "198.18.8.1/24";
constexpr const char* kTarget = "198.18.8.2";
const std::string kTarget6 = "2001:db8:18:8::2";
const std::string kTargetLinkLocal = "fe80::8:2%eth0";

// Target ports. TCP 18-26: 21, 22, 25 listen; 23 dropped; 24 answered with
// ICMP network unreachable; the rest refused. UDP 50-55: 53 listens without
// answering; 54 dropped; 55 answered with ICMP admin prohibited; the rest
// closed. TCP 4999 and 5000 listen; 1000-1999 dropped.
constexpr const char* kTargetRules = R"(table ip vireo {
  counter probed22 { }
  counter beyond4999 { }
  chain input {
    type filter hook input priority 0; policy accept;
    tcp dport 22 counter name "probed22"
    tcp dport 5000-7000 tcp flags syn counter name "beyond4999"
    tcp dport 23 drop
    tcp dport 24 reject with icmp type net-unreachable
    tcp dport 1000-1999 drop
    udp dport 54 drop
    udp dport 55 reject with icmp type admin-prohibited
  }
}
)";

// Waits for a condition with a bounded deadline.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

struct Row {
  int32_t state;
  std::string port, name, description, status;
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.state << " " << row.port << " '" << row.name << "' '"
             << row.description << "' '" << row.status << "'}";
}

class ServiceSearchLab : public ::testing::Test {
 protected:
  void SetUp() override {
    LAB_REQUIRE();
    net_ = std::make_unique<lab::Lab>();
    client_ = net_->AddHost("client");
    target_ = net_->AddHost("target");
    net_->Link(client_, kClientCidr, target_, std::string(kTarget) + "/24");
    net_->Nft(target_, kTargetRules);
    lab::ScopedNamespace inside = net_->Enter(target_);
    for (uint16_t port : {21, 22, 25, 4999, 5000}) listeners_.push_back(Listen(SOCK_STREAM, port));
    udpListener_ = Listen(SOCK_DGRAM, 53);
  }

  void TearDown() override {
    for (int fd : listeners_) close(fd);
    if (udpListener_ >= 0) close(udpListener_);
  }

  static int Listen(int type, uint16_t port) {
    const int fd = socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << port;
    if (type == SOCK_STREAM) {
      EXPECT_EQ(listen(fd, 128), 0);
    }
    return fd;
  }

  // Runs a search from the client as the window does; `whileRunning` gets
  // the tool's queue once it is running. Returns the end code.
  int32_t Search(const Settings& settings, RecordingWindow& window,
                 std::function<void(ThreadQueue&)> whileRunning = {},
                 lab::EtcFiles etc = lab::EtcFiles::Keep, const std::string& target = kTarget,
                 bool asNobody = false) {
    Settings all = {{"TestDelay", 10}, {"Timeout", 1}, {"InquiryType", 1}};
    for (const auto& [key, value] : settings) all[key] = value;
    TempSettings file(testing::kPortScanSection, all);
    std::thread([&] {
      lab::ScopedNamespace inside = net_->Enter(client_, etc);
      const int threadsInside = ThreadsInProcess();
      auto* tool = new ServiceSearchThread(file.Store(), target, 0);
      const auto run = [&] {
        std::shared_ptr<ThreadQueue> queue = StartTool(window, tool);
        if (whileRunning) whileRunning(*queue);
        window.AwaitEnd(60000);
      };
      if (asNobody) {
        // The tool thread inherits the dropped credentials.
        std::thread([&] {
          ASSERT_TRUE(testing::DropThreadToNobody());
          run();
        }).join();
      } else {
        run();
      }
      // The tool thread ends just after its end notice; every thread the run
      // started must be gone before this one leaves the namespaces.
      EXPECT_TRUE(WaitUntil([&] { return ThreadsInProcess() <= threadsInside; }, 5000))
          << "threads left behind";
    }).join();
    return window.WaitForEnd(0).value_or(-1);
  }

  static std::vector<Row> Rows(const RecordingWindow& window) {
    std::vector<Row> rows;
    const auto records = window.Rows();
    const auto texts = window.RowTexts();
    for (std::size_t i = 0; i < records.size(); ++i) {
      rows.push_back({records[i].state, texts[i][0], texts[i][1], texts[i][2], texts[i][3]});
      EXPECT_EQ(texts[i][4] + texts[i][5], "") << "columns 4 and 5 stay empty";
    }
    return rows;
  }

  static std::vector<Row> SortedByPort(std::vector<Row> rows) {
    std::sort(rows.begin(), rows.end(),
              [](const Row& a, const Row& b) { return std::stoi(a.port) < std::stoi(b.port); });
    return rows;
  }

  // IPv6 beside IPv4 on the link, global and link-local, with the IPv4
  // rules' IPv6 twins for the ports the IPv6 tests probe.
  void AddIPv6() {
    for (const auto& [host, global, linkLocal] :
         {std::tuple{client_, "2001:db8:18:8::1/64", "fe80::8:1/64"},
          std::tuple{target_, "2001:db8:18:8::2/64", "fe80::8:2/64"}}) {
      net_->AddAddress(host, global, "eth0");
      net_->AddAddress(host, linkLocal, "eth0");
    }
    net_->Nft(target_, "table ip6 vireo6 {\n chain input {\n  type filter hook input priority 0;\n"
                       "  tcp dport 23 drop\n  udp dport 54 drop\n"
                       "  udp dport 55 reject with icmpv6 type admin-prohibited\n }\n}\n");
  }

  // net.ipv4.ping_group_range of the client (it rules ICMPv6 datagram
  // sockets too): open to nobody, or closed.
  void SetPingGroupRange(bool open) {
    lab::ScopedNamespace inside = net_->Enter(client_);
    ASSERT_TRUE(testing::SetPingGroupRange(open));
  }

  int64_t CounterPackets(const std::string& name) {
    const std::string out = net_->Output(target_, "nft list counter ip vireo " + name);
    const std::size_t at = out.find("packets ");
    return at == std::string::npos ? -1 : std::stoll(out.substr(at + 8));
  }

  // Ports nmap reports in `state` ("open", "closed") in its normal output.
  std::set<int> NmapPorts(const std::string& options, const std::string& state,
                          const std::string& target = kTarget, const std::string& prefix = "") {
    const std::string out = net_->Output(
        client_, prefix + "nmap -n -Pn --max-retries 1 -oN - " + options + " " + target,
        std::chrono::seconds(60));
    std::set<int> ports;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string port, found;
      if (words >> port >> found && found == state && port.find('/') != std::string::npos) {
        ports.insert(std::stoi(port));
      }
    }
    return ports;
  }

  std::unique_ptr<lab::Lab> net_;
  std::string client_, target_;
  std::vector<int> listeners_;
  int udpListener_ = -1;
};

const std::string kUnknown = kUnknownName;

// TCP 18-26 of the target, open ports alone or with ErrorDisplay every port.
const std::vector<Row> kTcpOpen = {
    {8, "21", "ftp", "File Transfer [Control]", "TCP 接続可"},
    {8, "22", kUnknown, "-", "TCP 接続可"},
    {8, "25", "smtp", "Simple Mail Transfer", "TCP 接続可"},
};
const std::vector<Row> kTcpEveryPort = {
    {9, "18", "", "", "接続不可"},
    {9, "19", "", "", "接続不可"},
    {9, "20", "", "", "接続不可"},
    kTcpOpen[0],
    kTcpOpen[1],
    {10, "23", "", "", "Error: タイムアウト"},
    {10, "24", "", "", "Error:  WSAENETUNREACH"},
    kTcpOpen[2],
    {9, "26", "", "", "接続不可"},
};

TEST_F(ServiceSearchLab, TcpListsOpenPortsWithTheirNamesAndWithErrorDisplayEveryOtherPort) {
  RecordingWindow quiet;
  ASSERT_EQ(Search({{"StartPort", 18}, {"EndPort", 26}}, quiet), 0);
  const std::vector<Row>& open = kTcpOpen;
  EXPECT_EQ(SortedByPort(Rows(quiet)), open);
  EXPECT_EQ(ProbeTotal.load(), 9);

  testing::RowTimingWindow all;
  ASSERT_EQ(Search({{"StartPort", 18}, {"EndPort", 26}, {"ErrorDisplay", 1}}, all), 0);
  // One row per 50 ms, less a millisecond of tick rounding.
  EXPECT_GE(all.ShortestRowGap(), std::chrono::milliseconds(49));
  const std::vector<Row>& expected = kTcpEveryPort;
  EXPECT_EQ(SortedByPort(Rows(all)), expected);
  EXPECT_TRUE(all.Questions().empty()) << "the target answers echo";

  // Side by side: nmap's connect scan finds the same open ports.
  std::set<int> ours;
  for (const Row& row : Rows(quiet)) ours.insert(std::stoi(row.port));
  EXPECT_EQ(NmapPorts("-sT -p 18-26", "open"), ours);
}

// UDP 50-55 of the target, every port shown.
const std::vector<Row> kUdpEveryPort = {
    {9, "50", "", "", "クローズ"},
    {9, "51", "", "", "クローズ"},
    {9, "52", "", "", "クローズ"},
    {8, "53", "domain", "Domain Name Server", "UDP オープン"},
    {8, "54", "xns-ch", "XNS Clearinghouse", "UDP オープン"},
    {10, "55", "", "", "Error: フィルタリングによる禁止"},
};

// The same ports over IPv6: a global and a link-local target address, root
// and an ordinary user, beside nmap -6 -sT run both ways. The user may open
// no ICMP socket (the ping group range is closed), so only the user's run
// leaves the host unconfirmed and asks.
TEST_F(ServiceSearchLab, Ipv6TcpAgreesWithNmapAsRootAndAsAnOrdinaryUser) {
  AddIPv6();
  const lab::Listeners listeners(*net_, target_, AF_INET6, SOCK_STREAM, {21, 22, 25});
  SetPingGroupRange(false);
  std::set<int> open;
  for (const Row& row : kTcpOpen) open.insert(std::stoi(row.port));
  // Port 24 is refused here: an ICMPv6 error for it came back too seldom to test.
  std::vector<Row> expected = kTcpEveryPort;
  expected[6] = {9, "24", "", "", "接続不可"};
  for (const std::string& target : {kTarget6, kTargetLinkLocal}) {
    for (const bool asNobody : {false, true}) {
      SCOPED_TRACE(target + (asNobody ? " as nobody" : " as root"));
      RecordingWindow window;
      window.AnswerQuestions(true);
      ASSERT_EQ(Search({{"StartPort", 18}, {"EndPort", 26}, {"ErrorDisplay", 1}}, window, {},
                       lab::EtcFiles::Keep, target, asNobody),
                0);
      EXPECT_EQ(SortedByPort(Rows(window)), expected);
      EXPECT_EQ(window.Questions(), asNobody ? std::vector<int32_t>{1030} : std::vector<int32_t>{});
      EXPECT_EQ(NmapPorts("-6 -sT -p 18-26", "open", target,
                          asNobody ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : ""),
                open);
    }
  }

  // A name goes to the family the settings choose, in either protocol:
  // TCP 26 and UDP 53 listen on one family each.
  const lab::Listeners only6(*net_, target_, AF_INET6, SOCK_STREAM, {26});
  net_->WriteEtcFile(client_, "hosts", "198.18.8.2 both.lab\n2001:db8:18:8::2 both.lab\n");
  const std::vector<std::string> tcp4 = {"TCP 接続可", "接続不可"};
  const std::vector<std::string> tcp6 = {"TCP 接続可", "TCP 接続可"};
  struct Case {
    int family;
    int tcp;
    std::vector<std::string> statuses;  // of ports 25 and 26, or of UDP 53
  } cases[] = {{0, 1, tcp4}, {1, 1, tcp6}, {2, 1, tcp4}, {3, 1, tcp6},
               {2, 0, {"UDP オープン"}}, {3, 0, {"クローズ"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.family) + (c.tcp ? " tcp" : " udp"));
    RecordingWindow window;
    const int first = c.tcp ? 25 : 53;
    ASSERT_EQ(Search({{"StartPort", first}, {"EndPort", c.tcp ? 26 : 53}, {"ErrorDisplay", 1},
                      {"AddressFamily", c.family}, {"TCP Mode", c.tcp}},
                     window, {}, lab::EtcFiles::Bind, "both.lab"),
              0);
    EXPECT_TRUE(window.Questions().empty()) << "either address answers echo";
    std::vector<std::string> statuses;
    for (const Row& row : SortedByPort(Rows(window))) statuses.push_back(row.status);
    EXPECT_EQ(statuses, c.statuses);
  }
}

// UDP over IPv6: the rows of IPv4, the closed ports nmap -6 -sU finds, and
// an ordinary user's rows equal to root's. The user's echo check goes by the
// ICMP datagram socket where the ping group range allows, and asks where it
// does not.
TEST_F(ServiceSearchLab, Ipv6UdpAgreesWithNmapAsRootAndAsAnOrdinaryUser) {
  AddIPv6();
  const lab::Listeners silent(*net_, target_, AF_INET6, SOCK_DGRAM, {53});
  const Settings udp = {{"StartPort", 50}, {"EndPort", 55}, {"TCP Mode", 0}, {"ErrorDisplay", 1},
                        {"UDB DataSize", 1}};
  for (const std::string& target : {kTarget6, kTargetLinkLocal}) {
    SCOPED_TRACE(target);
    char buffer[16];
    while (recv(silent.Fd(0), buffer, sizeof buffer, MSG_DONTWAIT) >= 0) {
    }  // what the runs before this one sent
    RecordingWindow root;
    ASSERT_EQ(Search(udp, root, {}, lab::EtcFiles::Keep, target), 0);
    const std::vector<Row> rows = SortedByPort(Rows(root));
    EXPECT_EQ(rows, kUdpEveryPort);
    EXPECT_TRUE(root.Questions().empty()) << "the target answers ICMPv6 echo";
    EXPECT_EQ(recv(silent.Fd(0), buffer, sizeof buffer, MSG_DONTWAIT), 1) << "one byte to port 53";

    std::set<int> closed;
    for (const Row& row : rows) {
      if (row.status == "クローズ") closed.insert(std::stoi(row.port));
    }
    EXPECT_EQ(NmapPorts("-6 -sU -p 50-55", "closed", target), closed);

    for (const bool pingGroupOpen : {false, true}) {
      SCOPED_TRACE(pingGroupOpen ? "as nobody, ping group open" : "as nobody, ping group closed");
      SetPingGroupRange(pingGroupOpen);
      RecordingWindow user;
      user.AnswerQuestions(true);
      ASSERT_EQ(Search(udp, user, {}, lab::EtcFiles::Keep, target, true), 0);
      EXPECT_EQ(SortedByPort(Rows(user)), rows);
      EXPECT_EQ(user.Questions(),
                pingGroupOpen ? std::vector<int32_t>{} : std::vector<int32_t>{1030});
    }
  }
}

TEST_F(ServiceSearchLab, UdpCountsSilenceAsOpenAndPortUnreachableAsClosed) {
  RecordingWindow window;
  ASSERT_EQ(Search({{"StartPort", 50}, {"EndPort", 55}, {"TCP Mode", 0}, {"ErrorDisplay", 1},
                    {"UDB DataSize", 1}},
                   window),
            0);
  EXPECT_EQ(SortedByPort(Rows(window)), kUdpEveryPort);

  char buffer[16];
  EXPECT_EQ(recv(udpListener_, buffer, sizeof buffer, 0), 1) << "\"UDB DataSize\" 1 sends one byte";

  std::set<int> closed;
  for (const Row& row : Rows(window)) {
    if (row.status == "クローズ") closed.insert(std::stoi(row.port));
  }
  EXPECT_EQ(NmapPorts("-sU -p 50-55", "closed"), closed);
}

// Notes when the send lamp goes on: once for the echo check, then once per
// launched probe.
class LaunchTimingWindow : public RecordingWindow {
 public:
  void NotifyLamp(uint32_t threadId, int lamp, int state) override {
    if (lamp == 3 && state != 0) {
      std::lock_guard lock(mutex_);
      sendLampOn_.push_back(std::chrono::steady_clock::now());
    }
    RecordingWindow::NotifyLamp(threadId, lamp, state);
  }
  std::vector<std::chrono::steady_clock::time_point> SendLampOn() const {
    std::lock_guard lock(mutex_);
    return sendLampOn_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::chrono::steady_clock::time_point> sendLampOn_;
};

TEST_F(ServiceSearchLab, PortsAreLaunchedInOrderFromStartToEndEitherWay) {
  LaunchTimingWindow window;
  ASSERT_EQ(Search({{"StartPort", 10}, {"EndPort", 5}, {"ErrorDisplay", 1}, {"TestDelay", 60}},
                   window),
            0);
  std::vector<std::string> ports;
  for (const Row& row : Rows(window)) ports.push_back(row.port);
  // Refused at once and launched 60 ms apart: they finish in launch order.
  EXPECT_EQ(ports, (std::vector<std::string>{"10", "9", "8", "7", "6", "5"}));
  EXPECT_EQ(ProbeTotal.load(), 6);

  const auto launches = window.SendLampOn();
  ASSERT_EQ(launches.size(), 1u + 6u) << "the echo check, then one launch per port";
  for (std::size_t i = 2; i < launches.size(); ++i) {
    // Never sooner than "TestDelay" after the previous launch (1 ms ticks aside).
    EXPECT_GE(launches[i] - launches[i - 1], std::chrono::milliseconds(60 - 1)) << "launch " << i;
  }
}

TEST_F(ServiceSearchLab, AtMost3000PortsAreProbedWithAtMost32InFlight) {
  RecordingWindow window;
  ResetPeakProbeThreads();
  ASSERT_EQ(Search({{"StartPort", 2000}, {"EndPort", 7000}, {"TestDelay", 0}}, window), 0);
  EXPECT_EQ(ProbeTotal.load(), 3000);
  std::vector<std::string> ports;
  for (const Row& row : SortedByPort(Rows(window))) ports.push_back(row.port);
  EXPECT_EQ(ports, std::vector<std::string>{"4999"}) << "4999 is the 3000th port, 5000 the next";
  EXPECT_EQ(CounterPackets("beyond4999"), 0) << "nothing beyond the 3000th port";
  EXPECT_LE(PeakProbeThreads(), 32);
  EXPECT_GT(PeakProbeThreads(), 1);
}

TEST_F(ServiceSearchLab, OnlyKnownPortSkipsPortsTheDictionaryDoesNotName) {
  RecordingWindow window;
  ASSERT_EQ(Search({{"StartPort", 18}, {"EndPort", 26}, {"OnlyKnownPort", 1}}, window), 0);
  std::vector<std::string> ports;
  for (const Row& row : SortedByPort(Rows(window))) ports.push_back(row.port);
  EXPECT_EQ(ports, (std::vector<std::string>{"21", "25"}));
  EXPECT_EQ(CounterPackets("probed22"), 0) << "port 22 has no name and is not probed";

  RecordingWindow none;
  ASSERT_EQ(Search({{"StartPort", 22}, {"EndPort", 22}, {"OnlyKnownPort", 1}, {"InquiryType", 2}},
                   none),
            0);
  EXPECT_EQ(Rows(none), (std::vector<Row>{{8, "22", "", "", "TCP 接続可"}}))
      << "without inquiry the setting has no effect and columns 1 and 2 stay empty";
}

TEST_F(ServiceSearchLab, SystemInquiryUsesTheClientsServicesFile) {
  net_->WriteEtcFile(client_, "services", "vireo-ftp 21/tcp\nvireo-mail 25/tcp\n");
  RecordingWindow window;
  ASSERT_EQ(Search({{"StartPort", 21}, {"EndPort", 25}, {"InquiryType", 0}}, window, {},
                   lab::EtcFiles::Bind),
            0);
  const std::vector<Row> expected = {
      {8, "21", "vireo-ftp", "-", "TCP 接続可"},
      {8, "22", kUnknown, "-", "TCP 接続可"},
      {8, "25", "vireo-mail", "-", "TCP 接続可"},
  };
  EXPECT_EQ(SortedByPort(Rows(window)), expected);
  EXPECT_EQ(window.ServiceRequests(), 3);
}

TEST_F(ServiceSearchLab, AnUnknownInquiryTypeEndsTheRunWithTheGeneralError) {
  // Naming the open port's row fails; with "OnlyKnownPort" the check before
  // the launch fails, so port 22 is never probed.
  for (const int onlyKnown : {1, 0}) {
    RecordingWindow window;
    EXPECT_EQ(Search({{"StartPort", 22}, {"EndPort", 22}, {"InquiryType", 3},
                      {"OnlyKnownPort", onlyKnown}},
                     window),
              9998)
        << "OnlyKnownPort " << onlyKnown;
    EXPECT_TRUE(window.Rows().empty());
    if (onlyKnown) {
      EXPECT_EQ(CounterPackets("probed22"), 0) << "the check fails before the launch";
    } else {
      EXPECT_GT(CounterPackets("probed22"), 0) << "the port is probed, its row fails";
    }
  }
}

TEST_F(ServiceSearchLab, HostThatDoesNotAnswerEchoRaisesTheQuestion) {
  net_->Nft(target_, "table ip noecho {\n chain input {\n  type filter hook input priority 0;\n"
                     "  icmp type echo-request drop\n }\n}\n");
  RecordingWindow declined;
  declined.AnswerQuestions(false);
  EXPECT_EQ(Search({{"StartPort", 20}, {"EndPort", 22}}, declined), 1);
  EXPECT_EQ(declined.Questions(), std::vector<int32_t>{1030});
  EXPECT_TRUE(declined.Rows().empty());

  RecordingWindow accepted;
  accepted.AnswerQuestions(true);
  EXPECT_EQ(Search({{"StartPort", 20}, {"EndPort", 22}}, accepted), 0);
  EXPECT_EQ(accepted.Questions(), std::vector<int32_t>{1030});
  EXPECT_EQ(accepted.Rows().size(), 2u) << "21 and 22 are open";

  // The same over IPv6, where the check sends ICMPv6 echo.
  AddIPv6();
  net_->Nft(target_, "table ip6 noecho6 {\n chain input {\n  type filter hook input priority 0;\n"
                     "  icmpv6 type echo-request drop\n }\n}\n");
  RecordingWindow declined6;
  declined6.AnswerQuestions(false);
  EXPECT_EQ(Search({{"StartPort", 20}, {"EndPort", 22}}, declined6, {}, lab::EtcFiles::Keep, kTarget6),
            1);
  EXPECT_EQ(declined6.Questions(), std::vector<int32_t>{1030});
  EXPECT_TRUE(declined6.Rows().empty());
}

TEST_F(ServiceSearchLab, StopEndsEveryProbeAndTheRunWithOne) {
  RecordingWindow window;
  ResetPeakProbeThreads();
  bool full = false;
  bool endedBeforeProbeTimeout = false;
  const int32_t result = Search(
      {{"StartPort", 1000}, {"EndPort", 1999}, {"Timeout", 30}, {"ErrorDisplay", 1}}, window,
      [&](ThreadQueue& queue) {
        full = WaitUntil([] { return LiveProbeThreads() == 32; }, 10000);
        queue.PostQuit();
        // The probes would wait 30 s for their dropped ports; the stop wakes them.
        endedBeforeProbeTimeout = window.WaitForEnd(10000).has_value();
      });
  EXPECT_TRUE(full) << "32 probes in flight before the stop";
  EXPECT_TRUE(endedBeforeProbeTimeout);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(LiveProbeThreads(), 0);
  EXPECT_EQ(PeakProbeThreads(), 32);
  EXPECT_TRUE(window.Rows().empty()) << "stopped probes have no outcome to show";
  EXPECT_EQ(net_->Output(client_, "ss -Htn state syn-sent"), "") << "every connect attempt closed";
  EXPECT_TRUE(testing::AllLampsOff(window));
}

}  // namespace
}  // namespace vireo
