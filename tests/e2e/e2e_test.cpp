// The whole program, used the way a person uses it: the real vireo window on
// an X display, clicks and keystrokes, a real network in the lab, and the
// results read back through the program's own clipboard export. Each mode's
// rows are compared with what the lab's own tools (ping, traceroute, fping,
// getent, ss) say about the same network.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "lab_network.h"
#include "log_table.h"
#include "../support/process_capabilities.h"
#include "vireo_session.h"
#include "x_display.h"

namespace e2e {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Short timeouts keep every run to a few seconds.
std::string Settings(int testCount = 10) {
  return "[Interface]\n"
         "ecf=1\n"
         "[PingSettings]\n"
         "TestCount=" + std::to_string(testCount) + "\n"
         "TestDelay=100\n"
         "Timeout=1\n"
         "[MltPingSettings]\n"
         "Timeout=1\n"
         "[TrouteSettings]\n"
         "Timeout=1\n"
         "MaxHop=8\n"
         "[PortScanSettings]\n"
         "StartPort=18\n"
         "EndPort=30\n"
         "TestDelay=10\n"
         "Timeout=1\n";
}

// Lookups stay inside the lab: names come from the client's hosts file and
// the resolver asks only loopback, where nobody answers.
const std::string kChainHosts =
    "127.0.0.1 localhost\n"
    "198.18.0.1 router1.vireo.lab\n"
    "198.18.1.2 router2.vireo.lab\n"
    "198.18.2.2 target.vireo.lab target www.vireo.lab\n";
const std::string kResolvConf = "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n";

// The row texts of the list, as the program writes them.
const std::string kOk = "ＯＫ";
const std::string kTcpOpen = "TCP 接続可";

#define DESKTOP_REQUIRE()                                                     \
  do {                                                                        \
    LAB_REQUIRE();                                                            \
    const std::string missing_ = ::e2e::MissingDesktopTools();                \
    if (!missing_.empty()) {                                                  \
      if (::lab::Required()) FAIL() << "desktop tools required: " << missing_; \
      GTEST_SKIP() << missing_;                                               \
    }                                                                         \
  } while (false)

// Pictures for the README when VIREO_E2E_SCREENSHOTS names a folder.
void Picture(const VireoSession& session, const std::string& name) {
  const char* folder = std::getenv("VIREO_E2E_SCREENSHOTS");
  if (folder != nullptr && *folder != '\0') session.Capture(std::filesystem::path(folder) / name);
}

std::string Dump(const LogTable& log) { return "exported log:\n" + log.text; }

std::vector<std::string> Column(const Rows& rows, size_t column) {
  std::vector<std::string> cells;
  for (const auto& row : rows) cells.push_back(Unpadded(row.at(column)));
  return cells;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::stringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// The TTL of the target's echo replies as ping sees it from the client.
int TtlSeenByPing(lab::Lab& net, const std::string& client, const std::string& address) {
  const std::string output = net.Output(client, "ping -n -c 1 -W 2 " + address);
  std::smatch match;
  if (!std::regex_search(output, match, std::regex("ttl=(\\d+)"))) {
    ADD_FAILURE() << "ping gave no TTL: " << output;
    return -1;
  }
  return std::stoi(match[1]);
}

// The ports `ss` lists in the host with these options (-Htln: listening
// TCP, -Huln: bound UDP).
std::vector<std::string> ListeningPorts(lab::Lab& net, const std::string& host,
                                        const std::string& options) {
  std::vector<std::string> ports;
  for (const std::string& line : Lines(net.Output(host, "ss " + options))) {
    const std::vector<std::string> words = Words(line);
    if (words.size() >= 4) ports.push_back(words[3].substr(words[3].rfind(':') + 1));
  }
  return ports;
}

// A listening TCP socket in the host's namespace; the kernel completes the
// handshakes without accept().
class Listener {
 public:
  Listener(lab::Lab& net, const std::string& host, uint16_t port) {
    lab::ScopedNamespace inside = net.Enter(host);
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd_, 16) != 0) {
      if (fd_ >= 0) close(fd_);
      throw std::runtime_error("cannot listen on port " + std::to_string(port));
    }
  }
  ~Listener() {
    // An open socket would keep the lab's namespace alive.
    if (fd_ >= 0) close(fd_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

 private:
  int fd_ = -1;
};

// A chain client - router1 - router2 - target with names for every hop, an X
// display and the program in the client.
class ChainDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    DESKTOP_REQUIRE();
    chain_ = std::make_unique<lab::ChainLab>();
    chain_->lab.WriteEtcFile(chain_->client, "hosts", kChainHosts);
    chain_->lab.WriteEtcFile(chain_->client, "resolv.conf", kResolvConf);
    display_ = std::make_unique<XDisplay>(windowManager_);
  }

  std::unique_ptr<VireoSession> Session(const std::string& ini = Settings()) {
    return std::make_unique<VireoSession>(chain_->lab, chain_->client, *display_, ini);
  }

  void TearDown() override {
    if (HasFailure() && session_) std::cerr << "program output:\n" << session_->ProgramOutput();
  }

  bool windowManager_ = false;
  std::unique_ptr<lab::ChainLab> chain_;
  std::unique_ptr<XDisplay> display_;
  std::unique_ptr<VireoSession> session_;
};

// The same under a window manager (openbox), which frames, places and
// focuses the windows, as on a desktop.
class ManagedDesktop : public ChainDesktop {
 protected:
  ManagedDesktop() { windowManager_ = true; }
};

std::string PlacementSettings(const std::string& x, const std::string& y, const std::string& cx,
                              const std::string& cy) {
  std::string ini = Settings(2);
  const std::string first = "ecf=1\n";
  ini.insert(ini.find(first) + first.size(), "x=" + x + "\ny=" + y + "\ncx=" + cx + "\ncy=" + cy + "\n");
  return ini;
}

std::string IniValue(const std::string& ini, const std::string& key) {
  std::smatch match;
  if (!std::regex_search(ini, match, std::regex("(^|\n)" + key + "=([^\r\n]*)"))) return "";
  return match[2];
}

TEST_F(ManagedDesktop, EnterAndSpaceActOnTheFocusedButtonAndStartNoRun) {
  session_ = Session(Settings(2));
  session_->Launch();
  session_->TypeTarget(chain_->targetAddress);
  session_->PressKeys("Return");  // in the host box: the start button
  const LogTable first = session_->WaitAndExport(Mode::ConnectionTest);
  ASSERT_EQ(first.rows.size(), 2u) << Dump(first);

  // Qt's own dialog, in the window's language.
  const XWindow save = session_->OpenSaveDialog();
  if (const char* folder = std::getenv("VIREO_E2E_SCREENSHOTS"); folder != nullptr && *folder != '\0') {
    display_->Capture(save, (std::filesystem::path(folder) / "save-dialog.png").string());
  }
  session_->PressKeys("Escape");
  ASSERT_TRUE(session_->WaitForMainWindowAlone(std::chrono::seconds(10)));

  // A run on this target would end at once with a message box.
  session_->TypeTarget("224.0.0.1");
  // Tab order from the host box: settings, start, exit, help, log.
  const struct {
    const char* button;
    std::string keys;
    std::string windowTitle;  // of the window the button opens; "" for a menu
  } cases[] = {{"条件設定", "Tab Return", "接続テスト 動作設定"},
               {"ヘルプ", "Tab Tab Tab Tab Return", ""},
               {"ログ出力", "Tab Tab Tab Tab Tab Return", ""},
               {"ヘルプ with Space", "Tab Tab Tab Tab space", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    session_->FocusTarget();
    session_->PressKeys(c.keys);
    session_->WaitForOtherWindow(c.windowTitle, std::chrono::seconds(10));
    session_->PressKeys("Escape");
    ASSERT_TRUE(session_->WaitForMainWindowAlone(std::chrono::seconds(10)));
    // No run started: the rows of the first run are still there.
    const LogTable log = session_->WaitAndExport(Mode::ConnectionTest, std::chrono::seconds(10));
    EXPECT_EQ(log.rows, first.rows) << Dump(log);
  }

  // The start button, focused, starts the run, which refuses the target.
  session_->FocusTarget();
  session_->PressKeys("Tab Tab Return");
  session_->WaitForOtherWindow("Vireo 2.0", std::chrono::seconds(10));
  session_->PressKeys("Return");
  ASSERT_TRUE(session_->WaitForMainWindowAlone(std::chrono::seconds(10)));

  // The exit button ends the program.
  session_->FocusTarget();
  session_->PressKeys("Tab Tab Tab Return");
  EXPECT_EQ(session_->WaitForExit(std::chrono::seconds(10)), 0);
}

TEST_F(ManagedDesktop, ThePlacementIsTheSameOverThreeRestarts) {
  session_ = Session(PlacementSettings("200", "150", "700", "480"));
  session_->Launch();
  const XWindow first = session_->MainWindow();
  EXPECT_EQ(first.x, 200);
  EXPECT_EQ(first.y, 150);
  EXPECT_EQ(first.height, 480);
  ASSERT_EQ(session_->Exit(), 0);
  for (int restart = 1; restart <= 3; ++restart) {
    SCOPED_TRACE(restart);
    session_->Launch();
    const XWindow again = session_->MainWindow();
    EXPECT_EQ(std::vector<int>({again.x, again.y, again.width, again.height}),
              std::vector<int>({first.x, first.y, first.width, first.height}));
    ASSERT_EQ(session_->Exit(), 0);
  }
  EXPECT_EQ(IniValue(session_->IniText(), "cy"), "480") << session_->IniText();
}

TEST_F(ManagedDesktop, APlaceOffTheScreenOrASizeBeyondItOpensAtTheTemplateSizeOnTheScreen) {
  const struct {
    const char* what;
    std::string ini;
  } cases[] = {{"far off", PlacementSettings("-100000", "-100000", "700", "480")},
               {"absurdly tall", PlacementSettings("10", "20", "700", "2147483647")}};
  int templateHeight = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    session_ = Session(c.ini);
    session_->Launch();
    const XWindow window = session_->MainWindow();
    EXPECT_GE(window.x, 0);
    EXPECT_GE(window.y, 0);
    EXPECT_LE(window.x + window.width, 1280);
    EXPECT_LE(window.y + window.height, 1024);
    if (templateHeight == 0) templateHeight = window.height;
    EXPECT_EQ(window.height, templateHeight);
    ASSERT_EQ(session_->Exit(), 0);
    // What is written back is where the window was.
    const std::string ini = session_->IniText();
    EXPECT_EQ(IniValue(ini, "x"), std::to_string(window.x)) << ini;
    EXPECT_EQ(IniValue(ini, "y"), std::to_string(window.y)) << ini;
    EXPECT_EQ(IniValue(ini, "cy"), std::to_string(window.height)) << ini;
  }
}

TEST_F(ChainDesktop, ConnectionTestListsTenRepliesThenFollowsTheTestCountSetInItsDialog) {
  session_ = Session();
  session_->Launch();
  session_->TypeTarget(chain_->targetAddress);
  session_->ClickStartStop();
  LogTable log = session_->WaitAndExport(Mode::ConnectionTest);
  Picture(*session_, "mode-connection-test.png");

  const std::string ttl = std::to_string(TtlSeenByPing(chain_->lab, chain_->client, chain_->targetAddress));
  ASSERT_EQ(log.rows.size(), 10u) << Dump(log);
  for (size_t i = 0; i < log.rows.size(); ++i) {
    const auto& row = log.rows[i];
    EXPECT_EQ(row[0], std::to_string(i + 1)) << Dump(log);
    EXPECT_EQ(Unpadded(row[1]), chain_->targetAddress) << Dump(log);
    EXPECT_EQ(row[2], "target.vireo.lab") << Dump(log);
    EXPECT_TRUE(std::regex_match(row[3], std::regex("\\d+ms"))) << Dump(log);
    EXPECT_EQ(row[4], ttl) << Dump(log);
    EXPECT_EQ(row[5], kOk) << Dump(log);
  }

  // Typing over the selected count and pressing Enter is the dialog's OK.
  session_->ChangeSettings("接続テスト 動作設定", "3 Return");
  EXPECT_NE(session_->IniText().find("TestCount=3"), std::string::npos) << session_->IniText();
  session_->ClickStartStop();
  log = session_->WaitAndExport(Mode::ConnectionTest);
  EXPECT_EQ(Column(log.rows, 0), (std::vector<std::string>{"1", "2", "3"})) << Dump(log);
  EXPECT_EQ(Column(log.rows, 5), (std::vector<std::string>(3, kOk))) << Dump(log);
}

TEST_F(ChainDesktop, StopPressedDuringAConnectionTestEndsItWithTheRowsSoFar) {
  // The responder answers in place of the target's kernel and says when.
  lab::Process responder = chain_->lab.SpawnResponder(chain_->target, {});
  session_ = Session(Settings(1000));
  session_->Launch();
  session_->TypeTarget(chain_->targetAddress);
  session_->PressKeys("Return");  // the start button is the default button
  ASSERT_TRUE(responder.WaitForOutput("reply 4:", std::chrono::seconds(20))) << responder.Output();
  session_->ClickStartStop();

  const LogTable log = session_->WaitAndExport(Mode::ConnectionTest, std::chrono::seconds(15));
  size_t requests = 0;
  for (const std::string& line : Lines(responder.Output())) requests += line.rfind("request ", 0) == 0;
  // Rows of the last replies may still have been on their way at the stop.
  ASSERT_GE(log.rows.size(), 2u) << Dump(log);
  EXPECT_LT(log.rows.size(), 1000u) << Dump(log);
  EXPECT_LE(log.rows.size(), requests) << Dump(log) << responder.Output();
  for (size_t i = 0; i < log.rows.size(); ++i) {
    EXPECT_EQ(log.rows[i][0], std::to_string(i + 1)) << Dump(log);
    EXPECT_EQ(log.rows[i][5], kOk) << Dump(log);
  }
}

TEST_F(ChainDesktop, RouteTraceListsBothRoutersAndTheTarget) {
  session_ = Session();
  session_->Launch();
  session_->ChooseMode(Mode::RouteTrace);
  session_->TypeTarget("target.vireo.lab");
  session_->ClickStartStop();
  const LogTable log = session_->WaitAndExport(Mode::RouteTrace);
  Picture(*session_, "mode-route-trace.png");

  std::vector<std::string> hops;
  for (const std::string& line :
       Lines(chain_->lab.Output(chain_->client, "traceroute -I -n -q 1 -w 1 " + chain_->targetAddress))) {
    const std::vector<std::string> words = Words(line);
    if (words.size() >= 2 && words[0] != "traceroute") hops.push_back(words[1]);
  }
  ASSERT_EQ(hops, (std::vector<std::string>{chain_->router1Address, chain_->router2Address,
                                            chain_->targetAddress}));
  EXPECT_EQ(Column(log.rows, 0), (std::vector<std::string>{"1", "2", "3"})) << Dump(log);
  EXPECT_EQ(Column(log.rows, 1), hops) << Dump(log);
  EXPECT_EQ(Column(log.rows, 2),
            (std::vector<std::string>{"router1.vireo.lab", "router2.vireo.lab", "target.vireo.lab"}))
      << Dump(log);
  ASSERT_EQ(log.rows.size(), 3u) << Dump(log);
  EXPECT_EQ(log.rows[0][4], "( ICMP )") << Dump(log);
  EXPECT_EQ(log.rows[2][4], "到着 ( ICMP )") << Dump(log);
}

// IPv6 literals in the target field: rows in the canonical text, the address
// column and the log widened for an address longer than an IPv4 one.
TEST_F(ChainDesktop, IPv6ConnectionTestAndRouteTraceShowCanonicalAddresses) {
  session_ = Session();
  session_->Launch();
  session_->TypeTarget("2001:DB8:18:2:0::2");
  session_->ClickStartStop();
  LogTable log = session_->WaitAndExport(Mode::ConnectionTest);
  Picture(*session_, "mode-connection-test-ipv6.png");
  ASSERT_EQ(log.rows.size(), 10u) << Dump(log);
  EXPECT_EQ(log.header.find("IP Address"), 7u) << Dump(log);
  EXPECT_EQ(log.header.find("HostName"), 7u + 21u) << "one column wider for a 16-character address";
  for (size_t i = 0; i < log.rows.size(); ++i) {
    EXPECT_EQ(log.rows[i][1], chain_->targetAddress6) << Dump(log);
    EXPECT_EQ(log.rows[i][4], "62") << Dump(log);
    EXPECT_EQ(log.rows[i][5], kOk) << Dump(log);
  }

  session_->ChooseMode(Mode::RouteTrace);
  session_->TypeTarget(chain_->targetAddress6);
  session_->ClickStartStop();
  log = session_->WaitAndExport(Mode::RouteTrace);
  Picture(*session_, "mode-route-trace-ipv6.png");
  std::vector<std::string> hops;
  for (const std::string& line : Lines(chain_->lab.Output(
           chain_->client, "traceroute -6 -I -n -q 1 -w 1 " + chain_->targetAddress6))) {
    const std::vector<std::string> words = Words(line);
    if (words.size() >= 2 && words[0] != "traceroute") hops.push_back(words[1]);
  }
  ASSERT_EQ(hops, (std::vector<std::string>{chain_->router1Address6, chain_->router2Address6,
                                            chain_->targetAddress6}));
  EXPECT_EQ(Column(log.rows, 1), hops) << Dump(log);
  ASSERT_EQ(log.rows.size(), 3u) << Dump(log);
  EXPECT_EQ(log.rows[0][4], "( ICMP )") << Dump(log);
  EXPECT_EQ(log.rows[2][4], "到着 ( ICMP )") << Dump(log);
}

TEST_F(ChainDesktop, IPv6AddressChosenInTheInterfaceListIsWhereAConnectionTestLeavesFrom) {
  // A second address the kernel would not pick by itself.
  const std::string second = "2001:db8:18::3";
  chain_->lab.AddAddress(chain_->client, second + "/64", "eth0", false);
  chain_->lab.Nft(chain_->target, "table inet sources {\n"
                                  "  chain input {\n"
                                  "    type filter hook input priority 0;\n"
                                  "    ip6 saddr " + second + " counter\n"
                                  "    ip6 saddr " + chain_->clientAddress6 + " counter\n"
                                  "  }\n"
                                  "}\n");
  session_ = Session(Settings(3));
  session_->Launch();
  session_->ChooseInterface(second, [&](const XWindow& list) {
    if (const char* folder = std::getenv("VIREO_E2E_SCREENSHOTS"); folder != nullptr && *folder != '\0') {
      display_->Capture(list, (std::filesystem::path(folder) / "interface-list-ipv6.png").string());
    }
  });
  session_->TypeTarget(chain_->targetAddress6);
  session_->ClickStartStop();
  const LogTable log = session_->WaitAndExport(Mode::ConnectionTest);
  ASSERT_EQ(log.rows.size(), 3u) << Dump(log);
  for (const auto& row : log.rows) EXPECT_EQ(row[1], chain_->targetAddress6) << Dump(log);
  // Every echo request came from the chosen address.
  EXPECT_EQ(chain_->lab.NftCounters(chain_->target, "sources", "inet"), (std::vector<int>{3, 0}));
}

TEST_F(ChainDesktop, NameLookupListsTheAddressAndEveryNameBothWays) {
  session_ = Session();
  session_->Launch();
  session_->ChooseMode(Mode::NameLookup);

  // Forward: getent reads the same hosts file through the same resolver.
  const std::vector<std::string> truth =
      Words(chain_->lab.Output(chain_->client, "getent hosts target.vireo.lab"));
  ASSERT_EQ(truth, (std::vector<std::string>{"198.18.2.2", "target.vireo.lab", "target", "www.vireo.lab"}));
  session_->TypeTarget("target.vireo.lab");
  session_->ClickStartStop();
  LogTable log = session_->WaitAndExport(Mode::NameLookup);
  Picture(*session_, "mode-name-lookup.png");
  EXPECT_EQ(Column(log.rows, 0), (std::vector<std::string>{truth[0], "", ""})) << Dump(log);
  EXPECT_EQ(Column(log.rows, 1), (std::vector<std::string>{truth[1], truth[2], truth[3]})) << Dump(log);

  // Reverse.
  const std::vector<std::string> reverse =
      Words(chain_->lab.Output(chain_->client, "getent hosts " + chain_->router2Address));
  ASSERT_EQ(reverse.size(), 2u);
  session_->TypeTarget(chain_->router2Address);
  session_->ClickStartStop();
  log = session_->WaitAndExport(Mode::NameLookup);
  ASSERT_EQ(log.rows.size(), 1u) << Dump(log);
  EXPECT_EQ(Unpadded(log.rows[0][0]), reverse[0]) << Dump(log);
  EXPECT_EQ(log.rows[0][1], reverse[1]) << Dump(log);
}

TEST_F(ChainDesktop, ServiceSearchFindsTheListeningPorts) {
  const Listener ftp(chain_->lab, chain_->target, 21);
  const Listener smtp(chain_->lab, chain_->target, 25);
  std::vector<std::string> listening = ListeningPorts(chain_->lab, chain_->target, "-Htln");
  std::sort(listening.begin(), listening.end());
  ASSERT_EQ(listening, (std::vector<std::string>{"21", "25"}));

  session_ = Session();
  session_->Launch();
  session_->ChooseMode(Mode::ServiceSearch);
  session_->TypeTarget(chain_->targetAddress);
  session_->ClickStartStop();
  const LogTable log = session_->WaitAndExport(Mode::ServiceSearch);
  Picture(*session_, "mode-service-search.png");

  EXPECT_EQ(log.rows, (Rows{{"21", "ftp", "File Transfer [Control]", kTcpOpen},
                            {"25", "smtp", "Simple Mail Transfer", kTcpOpen}}))
      << Dump(log);
}

// A name with both families lists both addresses, as getent finds them; a
// UDP service search to the IPv6 address shows the open and closed ports.
TEST_F(ChainDesktop, IPv6NameLookupAndUdpServiceSearch) {
  chain_->lab.WriteEtcFile(chain_->client, "hosts",
                           kChainHosts + chain_->targetAddress6 + " target.vireo.lab target www.vireo.lab\n");
  const lab::Listeners dns(chain_->lab, chain_->target, AF_INET6, SOCK_DGRAM, {53});
  std::string ini = Settings();
  const std::string ports = "StartPort=18\nEndPort=30\n";
  ini.replace(ini.find(ports), ports.size(), "StartPort=50\nEndPort=55\nTCP Mode=0\nErrorDisplay=1\n");
  session_ = Session(ini);
  session_->Launch();

  session_->ChooseMode(Mode::NameLookup);
  session_->TypeTarget("target.vireo.lab");
  session_->ClickStartStop();
  LogTable log = session_->WaitAndExport(Mode::NameLookup);
  Picture(*session_, "mode-name-lookup-ipv6.png");
  std::vector<std::string> addresses;
  for (const std::string& line : Lines(chain_->lab.Output(chain_->client, "getent ahosts target.vireo.lab"))) {
    const std::vector<std::string> words = Words(line);
    if (!words.empty() && std::find(addresses.begin(), addresses.end(), words[0]) == addresses.end()) {
      addresses.push_back(words[0]);
    }
  }
  std::sort(addresses.begin(), addresses.end());
  ASSERT_EQ(addresses, (std::vector<std::string>{chain_->targetAddress, chain_->targetAddress6}));
  std::vector<std::string> ours;
  for (const std::string& cell : Column(log.rows, 0)) {
    if (!cell.empty()) ours.push_back(cell);
  }
  EXPECT_EQ(ours, (std::vector<std::string>{chain_->targetAddress, chain_->targetAddress6})) << Dump(log);

  session_->ChooseMode(Mode::ServiceSearch);
  session_->TypeTarget(chain_->targetAddress6);
  session_->ClickStartStop();
  log = session_->WaitAndExport(Mode::ServiceSearch);
  Picture(*session_, "mode-service-search-ipv6.png");
  ASSERT_EQ(ListeningPorts(chain_->lab, chain_->target, "-Huln"), (std::vector<std::string>{"53"}));
  // The log keeps the order in which the probes ended.
  Rows rows = log.rows;
  std::sort(rows.begin(), rows.end(),
            [](const auto& a, const auto& b) { return std::stoi(a.at(0)) < std::stoi(b.at(0)); });
  const std::string closed = "クローズ";
  EXPECT_EQ(rows, (Rows{{"50", "", "", closed},
                            {"51", "", "", closed},
                            {"52", "", "", closed},
                            {"53", "domain", "Domain Name Server", "UDP オープン"},
                            {"54", "", "", closed},
                            {"55", "", "", closed}}))
      << Dump(log);
}

TEST_F(ChainDesktop, HistoryModeAndPlacementSurviveARestart) {
  session_ = Session(Settings(2));
  session_->Launch();
  session_->TypeTarget(chain_->router1Address);
  session_->ClickStartStop();
  session_->WaitAndExport(Mode::ConnectionTest);
  session_->ChooseMode(Mode::RouteTrace);
  session_->TypeTarget("target.vireo.lab");
  session_->ClickStartStop();
  session_->WaitAndExport(Mode::RouteTrace);
  // The same name in other letters replaces the entry and leads the list.
  session_->TypeTarget("TARGET.Vireo.Lab");
  session_->ClickStartStop();
  session_->WaitAndExport(Mode::RouteTrace);

  const XWindow before = session_->MainWindow();
  display_->MoveWindow(before, 40, 30);
  display_->ResizeWindow(before, before.width, before.height + 60);
  ASSERT_EQ(session_->Exit(), 0);

  const std::string ini = session_->IniText();
  for (const std::string& entry :
       {std::string("000=TARGET.Vireo.Lab\n"), "001=" + chain_->router1Address + "\n", std::string("Mode=1006\n"),
        std::string("x=40\n"), std::string("y=30\n"), "cx=" + std::to_string(before.width) + "\n",
        "cy=" + std::to_string(before.height + 60) + "\n"}) {
    EXPECT_NE(ini.find(entry), std::string::npos) << entry << " missing in:\n" << ini;
  }
  EXPECT_EQ(ini.find("002="), std::string::npos) << ini;

  session_->Launch();
  const XWindow after = session_->MainWindow();
  EXPECT_EQ(after.title, "Vireo - ルート調査");
  EXPECT_EQ(after.x, 40);
  EXPECT_EQ(after.y, 30);
  EXPECT_EQ(after.height, before.height + 60);

  // The list's first entry is the name, its last the router.
  session_->ChooseFromHistory("Home Return");
  session_->ClickStartStop();
  LogTable log = session_->WaitAndExport(Mode::RouteTrace);
  EXPECT_EQ(Column(log.rows, 1), (std::vector<std::string>{chain_->router1Address, chain_->router2Address,
                                                           chain_->targetAddress}))
      << Dump(log);
  session_->ChooseFromHistory("End Return");
  session_->ClickStartStop();
  log = session_->WaitAndExport(Mode::RouteTrace);
  EXPECT_EQ(Column(log.rows, 1), (std::vector<std::string>{chain_->router1Address})) << Dump(log);
}

// A temporary base on a file system that honours file capabilities; a
// nosuid mount (a tmpfs /tmp often is) would ignore them. Empty if none.
std::filesystem::path CapableTemporaryBase() {
  for (const char* base : {"/var/tmp", "/tmp"}) {
    struct statvfs info {};
    if (statvfs(base, &info) == 0 && (info.f_flag & ST_NOSUID) == 0) return base;
  }
  return {};
}

// A folder others may read, removed with everything in it.
class SharedFolder {
 public:
  explicit SharedFolder(const std::filesystem::path& base) {
    std::string pattern = (base / "vireo-install-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all |
                                            std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                            std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  }
  ~SharedFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  SharedFolder(const SharedFolder&) = delete;
  SharedFolder& operator=(const SharedFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The "Uid:" line of /proc/<pid>/status: real, effective, saved, file system.
std::string UidLine(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Uid:", 0) == 0) return line;
  }
  return "";
}

// The install step run as root grants the capability to the helper alone; a
// normal user (the ping group closed) then runs the installed program and
// pings with it through the helper, the window holding no capability.
TEST_F(ChainDesktop, AfterTheInstallANormalUserRunsAConnectionTest) {
  constexpr uid_t kNobody = 65534;
  const std::filesystem::path base = CapableTemporaryBase();
  if (base.empty()) GTEST_SKIP() << "no temporary folder without nosuid for a capability";
  const SharedFolder destination(base);
  const std::filesystem::path prefix = destination.Path() / "usr";
  const lab::CommandResult install = chain_->lab.Execute(
      chain_->client,
      "DESTDIR='" + destination.Path().string() + "' '" VIREO_CMAKE "' --install '" VIREO_BUILD_DIR
      "' --prefix /usr 2>&1",
      std::chrono::seconds(60));
  ASSERT_EQ(install.status, 0) << install.output;
  const std::filesystem::path executable = prefix / "bin" / "vireo";
  const std::filesystem::path helper = prefix / "libexec" / "vireo" / "vireo-probe";
  for (const char* file : {"bin/vireo", "libexec/vireo/vireo-probe", "share/applications/vireo.desktop",
                           "share/icons/hicolor/16x16/apps/vireo.png",
                           "share/icons/hicolor/48x48/apps/vireo.png",
                           "share/icons/hicolor/256x256/apps/vireo.png"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / file)) << file << "\n" << install.output;
  }
  const std::string caps = chain_->lab.Output(chain_->client, "getcap '" + helper.string() + "'");
  ASSERT_NE(caps.find("cap_net_raw=ep"), std::string::npos) << caps << install.output;
  EXPECT_EQ(chain_->lab.Output(chain_->client, "getcap '" + executable.string() + "'"), "")
      << install.output;

  session_ = std::make_unique<VireoSession>(chain_->lab, chain_->client, *display_, Settings(3),
                                            InstalledProgram{executable, kNobody, kNobody});
  session_->Launch();
  EXPECT_TRUE(std::regex_search(UidLine(session_->ProgramPid()), std::regex("^Uid:\\s+65534\\s+65534\\s")))
      << UidLine(session_->ProgramPid());
  session_->TypeTarget(chain_->targetAddress);
  session_->ClickStartStop();
  // While the helper probes for it, every thread of the window holds nothing.
  std::set<std::string> window;
  std::set<std::string> helperCaps;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (helperCaps.empty() && std::chrono::steady_clock::now() < deadline) {
    for (const pid_t pid : vireo::testing::ProcessesOf(helper)) {
      helperCaps = vireo::testing::ThreadCapabilities(pid);
      window = vireo::testing::ThreadCapabilities(session_->ProgramPid());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(helperCaps, vireo::testing::kNetRawOnly);
  EXPECT_EQ(window, vireo::testing::kNoCapability);
  const LogTable log = session_->WaitAndExport(Mode::ConnectionTest);
  EXPECT_EQ(Column(log.rows, 0), (std::vector<std::string>{"1", "2", "3"})) << Dump(log);
  EXPECT_EQ(Column(log.rows, 1), (std::vector<std::string>(3, chain_->targetAddress))) << Dump(log);
  EXPECT_EQ(Column(log.rows, 5), (std::vector<std::string>(3, kOk))) << Dump(log);
  ASSERT_EQ(session_->Exit(), 0);

  // The user's settings went to the configuration folder, none beside the
  // program.
  EXPECT_NE(session_->IniText().find("000=" + chain_->targetAddress + "\n"), std::string::npos)
      << session_->IniText();
  EXPECT_FALSE(std::filesystem::exists(prefix / "bin" / "vireo.INI"));
}

// The client's hosts file naming the LAN: client.vireo.lab, lan0.vireo.lab, ...
std::string LanHostsFile(const std::string& client, const std::vector<std::string>& hosts) {
  std::string text = "127.0.0.1 localhost\n" + client + " client.vireo.lab\n";
  for (size_t i = 0; i < hosts.size(); ++i) {
    text += hosts[i] + " lan" + std::to_string(i) + ".vireo.lab\n";
  }
  return text;
}

TEST(LanDesktop, HostSearchFindsEveryHostOfTheSubnet) {
  DESKTOP_REQUIRE();
  lab::LanLab lan(3);
  lan.lab.WriteEtcFile(lan.client, "hosts", LanHostsFile(lan.clientAddress, lan.hostAddresses));
  lan.lab.WriteEtcFile(lan.client, "resolv.conf", kResolvConf);
  XDisplay display;
  VireoSession session(lan.lab, lan.client, display, Settings());
  session.Launch();
  session.ChooseMode(Mode::HostSearch);
  session.TypeTarget(lan.hostAddresses[1]);
  // Tab to the mask list; 255.255.255.240 is two above its last entry.
  session.PressKeys("Tab End Up Up");
  session.ClickStartStop();
  const LogTable log = session.WaitAndExport(Mode::HostSearch);
  Picture(session, "mode-host-search.png");

  const std::vector<std::string> alive =
      Lines(lan.lab.Output(lan.client, "fping -a -q -r 0 -t 500 -g 198.18.4.0/28; true"));
  ASSERT_EQ(alive, (std::vector<std::string>{"198.18.4.1", "198.18.4.10", "198.18.4.11", "198.18.4.12"}));
  EXPECT_EQ(Column(log.rows, 0), (std::vector<std::string>{"1", "10", "11", "12"})) << Dump(log);
  EXPECT_EQ(Column(log.rows, 1), alive) << Dump(log);
  EXPECT_EQ(Column(log.rows, 2),
            (std::vector<std::string>{"client.vireo.lab", "lan0.vireo.lab", "lan1.vireo.lab", "lan2.vireo.lab"}))
      << Dump(log);
  EXPECT_EQ(Column(log.rows, 5), (std::vector<std::string>(4, kOk))) << Dump(log);
  if (HasFailure()) std::cerr << "program output:\n" << session.ProgramOutput();
}

// An IPv6 range typed with its prefix, named under ip6.arpa, and the hosts
// answering the link's all-nodes group, each once, as ping -6 sees them.
TEST(LanDesktop, IPv6HostSearchSweepsARangeAndListsTheLinksGroup) {
  DESKTOP_REQUIRE();
  lab::LanLab lan(3);
  lan.lab.WriteEtcFile(lan.client, "hosts", LanHostsFile(lan.clientAddress6, lan.hostAddresses6));
  lan.lab.WriteEtcFile(lan.client, "resolv.conf", kResolvConf);
  XDisplay display;
  VireoSession session(lan.lab, lan.client, display, Settings());
  session.Launch();
  session.ChooseMode(Mode::HostSearch);
  session.TypeTarget("2001:db8:18:4::10/124");
  session.ClickStartStop();
  LogTable log = session.WaitAndExport(Mode::HostSearch);
  Picture(session, "mode-host-search-ipv6.png");
  std::vector<std::string> addresses;
  for (int k = 0; k < 16; ++k) {
    char text[40];
    std::snprintf(text, sizeof text, "2001:db8:18:4::%x", 0x10 + k);
    addresses.push_back(text);
  }
  std::string fpingArgs;
  for (const std::string& address : addresses) fpingArgs += " " + address;
  const std::vector<std::string> alive =
      Lines(lan.lab.Output(lan.client, "fping -6 -a -q -r 0 -t 500" + fpingArgs + "; true"));
  ASSERT_EQ(alive, (std::vector<std::string>(lan.hostAddresses6.begin(), lan.hostAddresses6.end())));
  // HOST is the address's offset in the range, as in IPv4.
  EXPECT_EQ(Column(log.rows, 0), (std::vector<std::string>{"0", "1", "2"})) << Dump(log);
  EXPECT_EQ(Column(log.rows, 1), alive) << Dump(log);
  EXPECT_EQ(Column(log.rows, 2), (std::vector<std::string>{"lan0.vireo.lab", "lan1.vireo.lab", "lan2.vireo.lab"}))
      << Dump(log);
  EXPECT_EQ(Column(log.rows, 5), (std::vector<std::string>(3, kOk))) << Dump(log);

  session.TypeTarget("ff02::1%eth0");
  session.ClickStartStop();
  log = session.WaitAndExport(Mode::HostSearch);
  Picture(session, "mode-host-search-ipv6-group.png");
  std::set<std::string> pinged;
  for (const std::string& line :
       Lines(lan.lab.Output(lan.client, "ping -6 -n -c 3 -W 1 ff02::1%eth0; true"))) {
    const std::vector<std::string> words = Words(line);
    if (words.size() >= 4 && words[1] == "bytes" && words[2] == "from") {
      pinged.insert(words[3].substr(0, words[3].size() - 1));
    }
  }
  ASSERT_EQ(pinged.size(), 4u) << "the client and its three hosts";
  const std::vector<std::string> listed = Column(log.rows, 1);
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), pinged) << Dump(log);
  EXPECT_EQ(Column(log.rows, 0), (std::vector<std::string>{"1", "2", "3", "4"})) << Dump(log);
  EXPECT_EQ(Column(log.rows, 5), (std::vector<std::string>(4, kOk))) << Dump(log);

  // A /64, and the group without a zone while the interface list says 自動:
  // each run ends at once with a message box (its texts are checked in the
  // message box and report mode tests).
  for (const std::string target : {"2001:db8:18:4::/64", "ff02::1"}) {
    session.TypeTarget(target);
    session.ClickStartStop();
    display.Focus(session.WaitForOtherWindow("Vireo 2.0", std::chrono::seconds(10)));
    session.PressKeys("Return");
    ASSERT_TRUE(session.WaitForMainWindowAlone(std::chrono::seconds(10))) << target;
  }

  // With the client's IPv6 address chosen in the interface list, the group
  // without a zone goes out on that address's interface, from it, as
  // ping -6 -I sends it: the members answer from their global addresses.
  session.ChooseInterface(lan.clientAddress6);
  session.TypeTarget("ff02::1");
  session.ClickStartStop();
  log = session.WaitAndExport(Mode::HostSearch);
  std::set<std::string> fromChosen;
  for (const std::string& line : Lines(lan.lab.Output(
           lan.client, "ping -6 -n -c 3 -W 1 -I " + lan.clientAddress6 + " ff02::1%eth0; true"))) {
    const std::vector<std::string> words = Words(line);
    if (words.size() >= 4 && words[1] == "bytes" && words[2] == "from") {
      fromChosen.insert(words[3].substr(0, words[3].size() - 1));
    }
  }
  std::set<std::string> global(lan.hostAddresses6.begin(), lan.hostAddresses6.end());
  global.insert(lan.clientAddress6);
  ASSERT_EQ(fromChosen, global);
  const std::vector<std::string> chosenRows = Column(log.rows, 1);
  EXPECT_EQ(std::set<std::string>(chosenRows.begin(), chosenRows.end()), fromChosen) << Dump(log);
  EXPECT_EQ(chosenRows.size(), 4u) << Dump(log);
  if (HasFailure()) std::cerr << "program output:\n" << session.ProgramOutput();
}

}  // namespace
}  // namespace e2e
