#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>

#include "net/socket_error.h"
#include "support/recording_window.h"
#include "support/tool_start.h"
#include "tools/service_search_thread.h"
#include "tools/service_test_support.h"
#include "workers/probe_total.h"
#include "workers/scripted_resolver.h"

namespace vireo {
namespace {

using testing::RecordingWindow;
using testing::ScriptedResolver;
using testing::TempSettings;

struct Info {
  bool ok = false;
  std::string name, description;
  int32_t error = 0;
};

// A search object that is never started: LookupServiceInfo runs on the
// test's thread, as it would on the dispatcher.
class ServiceInfo : public ::testing::Test {
 protected:
  Info Lookup(std::map<std::string, int> settings, uint16_t port, bool wantDescription = true) {
    TempSettings file(testing::kPortScanSection, settings);
    window_ = std::make_unique<RecordingWindow>(resolver_);
    ServiceSearchThread search(file.Store(), "198.18.0.1", 0);
    search.SetOwner(window_.get());
    Info info;
    SetLastSocketError(0);
    info.ok = search.LookupServiceInfo(port, &info.name,
                                       wantDescription ? &info.description : nullptr);
    info.error = LastSocketError();
    return info;
  }

  std::shared_ptr<ScriptedResolver> resolver_ = std::make_shared<ScriptedResolver>();
  std::unique_ptr<RecordingWindow> window_;
};

TEST_F(ServiceInfo, DictionaryNamesPortsForTheSearchProtocol) {
  const std::string unknown = kUnknownName;
  struct Case {
    uint16_t port;
    int tcp;
    std::string name, description;
  } cases[] = {
      {21, 1, "ftp", "File Transfer [Control]"},
      {24, 1, "?", "any private mail system"},
      {24, 0, "?", "any private mail system"},
      {1, 0, "tcpmux", "TCP Port Service Multiplexer"},
      {9535, 1, "man", "-"},       // empty description
      {2013, 1, "raid-am", "-"},   // no description field
      {666, 1, "mdqs", "-"},       // first of three lines
      {6063, 1, "x11", "X Window System"},
      {6063, 0, unknown, "-"},     // the udp range line is left out
      {17007, 0, "isode-dua", "-"},
      {17008, 1, unknown, "-"},
      {65535, 0, unknown, "-"},
  };
  for (const Case& c : cases) {
    const Info info = Lookup({{"InquiryType", 1}, {"TCP Mode", c.tcp}}, c.port);
    const std::string what = std::to_string(c.port) + (c.tcp ? "/tcp" : "/udp");
    EXPECT_TRUE(info.ok) << what;
    EXPECT_EQ(info.name, c.name) << what;
    EXPECT_EQ(info.description, c.description) << what;
  }
}

TEST_F(ServiceInfo, DictionaryScanLightsTheNsLookupLampWhileItRuns) {
  const Info info = Lookup({{"InquiryType", 1}}, 21, /*wantDescription=*/false);
  EXPECT_EQ(info.name, "ftp");
  EXPECT_EQ(info.description, "") << "only the name was asked for";
  ASSERT_EQ(window_->Lamps().size(), 2u);
  EXPECT_EQ(window_->Lamps()[0].lamp, 1);
  EXPECT_EQ(window_->Lamps()[0].state, 1);
  EXPECT_EQ(window_->Lamps()[1].lamp, 1);
  EXPECT_EQ(window_->Lamps()[1].state, 0);
}

TEST_F(ServiceInfo, SystemDatabaseIsAskedThroughTheWindowAndHasNoDescription) {
  resolver_->byPort[{8080, "tcp"}] = ServiceAnswer{0, ServiceEntry{"http-alt  ", {}, 8080, "tcp"}};
  Info info = Lookup({{"InquiryType", 0}}, 8080);
  EXPECT_TRUE(info.ok);
  EXPECT_EQ(info.name, "http-alt");
  EXPECT_EQ(info.description, "-");
  EXPECT_EQ(window_->ServiceRequests(), 1);

  info = Lookup({{"InquiryType", 0}, {"TCP Mode", 0}}, 8080);
  EXPECT_TRUE(info.ok) << "a port the database does not know is no failure";
  EXPECT_EQ(info.name, kUnknownName);
  EXPECT_EQ(info.description, "-");
}

TEST_F(ServiceInfo, NoInquiryNamesNothingAndAnUnknownTypeFails) {
  Info info = Lookup({{"InquiryType", 2}}, 21);
  EXPECT_TRUE(info.ok);
  EXPECT_EQ(info.name, "");
  EXPECT_EQ(info.description, "");
  EXPECT_TRUE(window_->Lamps().empty());

  for (int type : {3, -1}) {
    info = Lookup({{"InquiryType", type}}, 21);
    EXPECT_FALSE(info.ok) << type;
    EXPECT_EQ(info.error, 9998) << type;
  }
}

TEST(ServiceSearchSettings, DefaultsAndTheProbeCountSetAtCreation) {
  TempSettings empty;
  const ServiceSearchSettings s = ServiceSearchSettings::Read(empty.Store());
  EXPECT_EQ(s.startPort, 1);
  EXPECT_EQ(s.endPort, 255);
  EXPECT_EQ(s.testDelayMs, 200);
  EXPECT_EQ(s.timeoutMs, 7000);
  EXPECT_EQ(s.tcpMode, 1);
  EXPECT_EQ(s.inquiryType, 1);
  EXPECT_EQ(s.onlyKnownPorts + s.showErrors + s.oneByteDatagram, 0);

  struct Case {
    int start, end, total;
  } cases[] = {{1, 255, 255}, {10, 5, 6}, {7, 7, 1}, {1, 5000, 3000}, {65534, 1, 3000}};
  for (const Case& c : cases) {
    TempSettings file(testing::kPortScanSection, {{"StartPort", c.start}, {"EndPort", c.end}});
    ServiceSearchThread search(file.Store(), "198.18.0.1", 0);
    EXPECT_EQ(ProbeTotal.load(), c.total) << c.start << ".." << c.end;
  }
  TempSettings huge(testing::kPortScanSection, {{"Timeout", 3000000}});
  EXPECT_EQ(ServiceSearchSettings::Read(huge.Store()).timeoutMs, 2147483647) << "clamped, not wrapped";
}

TEST(ServiceSearchRun, TargetsThatAreNoClassAToCHostEndTheRunBeforeAnyProbe) {
  struct Case {
    std::string target;
    int32_t result;
  } cases[] = {{"224.0.0.1", 4101}, {"240.1.2.3", 4101}, {"no-such-host", 4098}};
  for (const Case& c : cases) {
    TempSettings file;
    RecordingWindow window(std::make_shared<ScriptedResolver>());  // knows no names
    auto* tool = new ServiceSearchThread(file.Store(), c.target, 0);
    StartTool(window, tool);
    EXPECT_EQ(window.WaitForEnd(10000), c.result) << c.target;
    EXPECT_TRUE(window.Rows().empty()) << c.target;
    EXPECT_TRUE(window.Questions().empty()) << c.target;
  }
}

// Any stored Timeout or TestDelay runs without overflowing a wait: the
// sanitizer build fails on the first signed overflow.
TEST(ServiceSearchRun, TimeoutsAndDelaysAtTheIntLimitsRunOverLoopback) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 8), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int port = ntohs(address.sin_port);

  struct Case {
    int timeout, delay, ports;  // a delay of 24 days fits one port only
  } cases[] = {{INT_MAX, 200, 2}, {2147484, INT_MIN, 2}, {INT_MIN, INT_MAX, 1}, {-1, -1, 2}};
  for (const auto& [timeout, delay, ports] : cases) {
    TempSettings file(testing::kPortScanSection,
                      {{"Timeout", timeout}, {"TestDelay", delay}, {"StartPort", port},
                       {"EndPort", port + ports - 1}, {"InquiryType", 2}});
    RecordingWindow window(std::make_shared<ScriptedResolver>());
    window.AnswerQuestions(true);  // a timeout below zero never waits for the echo
    StartTool(window, new ServiceSearchThread(file.Store(), "127.0.0.1", 0));
    EXPECT_EQ(window.WaitForEnd(10000), std::optional<int32_t>(0)) << timeout << ", " << delay;
    if (timeout < 0) continue;  // every probe times out at once
    const auto rows = window.RowTexts();
    ASSERT_EQ(rows.size(), 1u) << timeout << ", " << delay;
    EXPECT_EQ(rows[0][0], std::to_string(port));
  }
  close(listener);
}

}  // namespace
}  // namespace vireo
