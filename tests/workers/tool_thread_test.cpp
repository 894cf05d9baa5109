#include <arpa/inet.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "net/result_code.h"
#include "net/socket_error.h"
#include "support/recording_window.h"
#include "support/tool_start.h"
#include "text/cp932.h"
#include "text/string_table.h"
#include "workers/scripted_resolver.h"
#include "workers/scripted_tool.h"
#include "workers/tool_thread.h"

namespace vireo {
namespace {

using testing::RecordingWindow;
using testing::RunToEnd;
using testing::ScriptedResolver;
using testing::ScriptedTool;

HostAnswer Host(std::string name, std::vector<std::string> aliases, std::vector<uint32_t> addresses,
                int length = 4) {
  return HostAnswer{0, HostEntry{std::move(name), std::move(aliases), length, std::move(addresses)}};
}

TEST(ToolThread, EndNoticeCarriesTheResultAndComesAfterEveryRow) {
  RecordingWindow window;
  const int32_t result = RunToEnd(window, [](ScriptedTool& tool) {
    for (int i = 0; i < 5; ++i) tool.PostResultRow(2, {std::to_string(i)});
    return 4098;
  });
  EXPECT_EQ(result, 4098);
  EXPECT_EQ(window.Rows().size(), 5u);
  EXPECT_TRUE(window.EndedAfterAllRows());
}

TEST(ToolThread, RowTextsAreCutToTheirColumnsWithoutSplittingACharacter) {
  RecordingWindow window;
  const std::string longAscii(100, 'a');
  std::string japanese;
  for (int i = 0; i < 20; ++i) japanese += "転";  // 2 bytes each in cp932
  RunToEnd(window, [&](ScriptedTool& tool) {
    tool.PostResultRow(7, {"123456789", japanese, longAscii, "ＯＫ", {}, "x"});
    return 0;
  });
  const ResultRow row = window.Rows().at(0);
  EXPECT_EQ(row.state, 7);
  EXPECT_EQ(row.Text(0), "1234567");                  // 8-byte field keeps 7
  EXPECT_EQ(row.Text(1).size(), 14u);                  // 15 would split a character
  EXPECT_EQ(Cp932ToUtf8(row.Text(1)), japanese.substr(0, 7 * 3));
  EXPECT_EQ(row.Text(2), longAscii.substr(0, 79));
  EXPECT_EQ(Cp932ToUtf8(row.Text(3)), "ＯＫ");
  EXPECT_EQ(row.Text(4), "");
}

TEST(ToolThread, EveryColumnKeepsItsWidthLessOneByte) {
  std::string wide;
  for (int i = 0; i < 60; ++i) wide += "転";
  const std::string ascii(100, 'x');
  RecordingWindow window;
  RunToEnd(window, [&](ScriptedTool& tool) {
    tool.PostResultRow(1, {ascii, ascii, ascii, ascii, ascii, ascii, ascii, ascii});
    tool.PostResultRow(1, {wide, wide, wide, wide, wide, wide, wide, wide});
    return 0;
  });
  const auto rows = window.Rows();
  ASSERT_EQ(rows.size(), 2u);
  for (int column = 0; column < ResultRow::kColumnCount; ++column) {
    const std::size_t room = ResultRow::kWidths[column] - 1;
    EXPECT_EQ(rows[0].Text(column), ascii.substr(0, room)) << column;
    // Two bytes a character: an odd room leaves its last byte unused.
    EXPECT_EQ(rows[1].Text(column).size(), room / 2 * 2) << column;
    EXPECT_EQ(Cp932ToUtf8(rows[1].Text(column)), wide.substr(0, room / 2 * 3)) << column;
  }
}

TEST(ToolThread, AnIPv6AddressInTheAddressColumnIsKeptWhole) {
  const std::string longest = "ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255%" + std::string(15, 'z');
  RecordingWindow window;
  RunToEnd(window, [&](ScriptedTool& tool) {
    for (const std::string& text : {std::string("2001:db8:18:2::2"), std::string("fe80::1%lo"),
                                    longest, std::string("ftp-data-service-name")}) {
      tool.PostResultRow(1, {"", text, text});
    }
    return 0;
  });
  const auto rows = window.Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].Text(1), "2001:db8:18:2::2");
  EXPECT_EQ(rows[1].Text(1), "fe80::1%lo");
  EXPECT_EQ(rows[2].Text(1), longest);
  EXPECT_EQ(rows[3].Text(1), "ftp-data-servic");  // other texts keep the width
  EXPECT_EQ(rows[2].Text(2), longest);
}

TEST(ToolThread, SetLampSendsTheLampAndOneOrZero) {
  RecordingWindow window;
  RunToEnd(window, [](ScriptedTool& tool) {
    for (int lamp = 1; lamp <= 4; ++lamp) tool.SetLamp(lamp, true);
    tool.SetLamp(3, false);
    return 0;
  });
  const auto lamps = window.Lamps();
  ASSERT_EQ(lamps.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(lamps[i].lamp, i + 1);
    EXPECT_EQ(lamps[i].state, 1);
  }
  EXPECT_EQ(lamps[4].lamp, 3);
  EXPECT_EQ(lamps[4].state, 0);
}

TEST(ToolThread, The3001stRowIsRefused) {
  RecordingWindow window;
  bool lastAccepted = true, extraAccepted = true;
  RunToEnd(window, [&](ScriptedTool& tool) {
    for (int i = 0; i < kMaxRowsPerRun; ++i) lastAccepted = tool.PostResultRow(0, {"1"});
    extraAccepted = tool.PostResultRow(0, {"1"});
    return extraAccepted ? 0 : 9999;
  });
  EXPECT_TRUE(lastAccepted);
  EXPECT_FALSE(extraAccepted);
  EXPECT_EQ(window.Rows().size(), 3000u);
}

TEST(ToolThread, DottedAddressResolvesWithoutAskingTheWindow) {
  RecordingWindow window(std::make_shared<ScriptedResolver>());
  uint32_t address = 0;
  RunToEnd(window, [&](ScriptedTool& tool) { return tool.ResolveIPv4("198.18.0.2", &address) ? 0 : 2; });
  EXPECT_EQ(address, inet_addr("198.18.0.2"));
  EXPECT_EQ(window.HostRequests(), 0);
  EXPECT_TRUE(window.Lamps().empty());
}

TEST(ToolThread, ForwardLookupAnswers) {
  auto resolver = std::make_shared<ScriptedResolver>();
  resolver->byName["0.0.0.0"] = Host("zero", {}, {inet_addr("198.18.0.9")});
  resolver->byName["255.255.255.255"] = Host("all", {}, {inet_addr("198.18.0.8")});
  resolver->byName["two"] = Host("two", {}, {inet_addr("198.18.0.3"), inet_addr("198.18.0.4")});
  resolver->byName["v6"] = Host("v6", {}, {}, 16);
  struct Case {
    const char* text;
    uint32_t expected;
  } cases[] = {
      {"0.0.0.0", inet_addr("198.18.0.9")},  // not taken as an address
      {"255.255.255.255", inet_addr("198.18.0.8")},
      {"two", inet_addr("198.18.0.3")},      // the first address
      {"v6", INADDR_NONE},                   // address length other than 4
      {"nowhere", INADDR_NONE},              // lookup error: still a success
  };
  for (const Case& c : cases) {
    RecordingWindow window(resolver);
    uint32_t address = 0;
    const int32_t result =
        RunToEnd(window, [&](ScriptedTool& tool) { return tool.ResolveIPv4(c.text, &address) ? 0 : 2; });
    EXPECT_EQ(result, 0) << c.text;
    EXPECT_EQ(address, c.expected) << c.text;
    EXPECT_EQ(window.HostRequests(), 1) << c.text;
    const auto lamps = window.Lamps();
    ASSERT_EQ(lamps.size(), 2u) << c.text;
    EXPECT_EQ(lamps[0].lamp, 1);
    EXPECT_EQ(lamps[0].state, 1);
    EXPECT_EQ(lamps[1].state, 0);
  }
}

TEST(ToolThread, TheFamilyChoiceTakesANamesAddressButNeverALiteral) {
  auto resolver = std::make_shared<ScriptedResolver>();
  HostAnswer both = Host("both", {}, {inet_addr("198.18.0.3")});
  both.entry.addresses6 = {*IpAddress::Parse("2001:db8:18::3"), *IpAddress::Parse("2001:db8:18::4")};
  resolver->byName["both"] = both;
  resolver->byName["four"] = Host("four", {}, {inet_addr("198.18.0.4")});
  HostAnswer six = Host("six", {}, {}, 16);
  six.entry.addresses6 = {*IpAddress::Parse("2001:db8:18::6")};
  resolver->byName["six"] = six;
  using F = AddressFamilyChoice;
  struct Case {
    const char* text;
    F family;
    const char* expected;  // nullptr: unresolved
    int requests;
  } cases[] = {
      {"both", F::kIPv4First, "198.18.0.3", 1},      {"both", F::kIPv6First, "2001:db8:18::3", 1},
      {"both", F::kIPv4Only, "198.18.0.3", 1},       {"both", F::kIPv6Only, "2001:db8:18::3", 1},
      {"four", F::kIPv6First, "198.18.0.4", 1},      {"four", F::kIPv6Only, nullptr, 1},
      {"six", F::kIPv4First, "2001:db8:18::6", 1},   {"six", F::kIPv4Only, nullptr, 1},
      {"198.18.0.7", F::kIPv6Only, "198.18.0.7", 0}, {"2001:DB8::7", F::kIPv4Only, "2001:db8::7", 0},
      {"fe80::1%1", F::kIPv4First, "fe80::1%lo", 0},  {"nowhere", F::kIPv6First, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(static_cast<int>(c.family)));
    RecordingWindow window(resolver);
    std::optional<IpAddress> address;
    EXPECT_EQ(RunToEnd(window, [&](ScriptedTool& tool) { return tool.ResolveHost(c.text, c.family, &address) ? 0 : 2; }), 0);
    EXPECT_EQ(address ? address->ToString() : "none", c.expected ? c.expected : "none");
    EXPECT_EQ(window.HostRequests(), c.requests);
  }
}

TEST(ToolThread, ReverseLookupsAreCachedForTheRunIncludingUnknownNames) {
  auto resolver = std::make_shared<ScriptedResolver>();
  resolver->byAddress[inet_addr("198.18.0.1")] = Host("router1.lab  \t", {}, {inet_addr("198.18.0.1")});
  RecordingWindow window(resolver);
  std::vector<std::string> names;
  RunToEnd(window, [&](ScriptedTool& tool) {
    for (const char* dotted : {"198.18.0.1", "198.18.0.1", "198.18.0.7", "198.18.0.7"}) {
      std::string name;
      if (!tool.LookupHostName(inet_addr(dotted), &name)) return 2;
      names.push_back(name);
    }
    return 0;
  });
  EXPECT_EQ(names, (std::vector<std::string>{"router1.lab", "router1.lab", kUnknownName, kUnknownName}));
  EXPECT_EQ(window.HostRequests(), 2);
}

TEST(ToolThread, ServiceLookupGivesTheNameOrUnknown) {
  auto resolver = std::make_shared<ScriptedResolver>();
  resolver->byPort[{80, "tcp"}] = ServiceAnswer{0, ServiceEntry{"http", {"www"}, 80, "tcp"}};
  RecordingWindow window(resolver);
  std::string http, unknown;
  RunToEnd(window, [&](ScriptedTool& tool) {
    return tool.LookupServiceName(80, true, &http) && tool.LookupServiceName(80, false, &unknown) ? 0 : 2;
  });
  EXPECT_EQ(http, "http");
  EXPECT_EQ(unknown, kUnknownName);
  EXPECT_EQ(window.ServiceRequests(), 2);
}

TEST(ToolThread, StopDuringALookupEndsWithOneAndPutsTheLampOut) {
  auto resolver = std::make_shared<ScriptedResolver>();
  resolver->HoldAnswers();
  RecordingWindow window(resolver);
  std::shared_ptr<ThreadQueue> queue;
  auto* tool = new ScriptedTool([](ScriptedTool& self) {
    std::string name;
    if (!self.LookupHostName(inet_addr("198.18.0.1"), &name)) return LastSocketError();
    return 0;
  });
  queue = StartTool(window, tool);
  // Wait until the lookup is outstanding (lamp 1 lit), then stop.
  EXPECT_TRUE(window.WaitForLampOn(1, 1, 5000));
  queue->PostQuit();
  EXPECT_EQ(window.WaitForEnd(5000), std::optional<int32_t>(1));
  const auto lamps = window.Lamps();
  ASSERT_FALSE(lamps.empty());
  EXPECT_EQ(lamps.back().lamp, 1);
  EXPECT_EQ(lamps.back().state, 0);
  resolver->ReleaseAnswers();
}

// A window that refuses every lookup request, as when no resolver thread
// can be started.
class RefusingWindow : public RecordingWindow {
 public:
  RefusingWindow() : RecordingWindow(std::make_shared<ScriptedResolver>()) {}
  int32_t RequestHostByName(uint32_t, const char*) override { return Refuse(); }
  int32_t RequestHostByAddr(uint32_t, const IpAddress&) override { return Refuse(); }
  int32_t RequestServiceByPort(uint32_t, uint16_t, bool) override { return Refuse(); }
  int refusals = 0;

 private:
  int32_t Refuse() {
    ++refusals;
    return 10055;
  }
};

TEST(ToolThread, ARefusedRequestFailsWithItsCodeWithoutLampOrCache) {
  RefusingWindow window;
  std::vector<int32_t> codes;
  RunToEnd(window, [&](ScriptedTool& tool) {
    uint32_t address = 0;
    std::string name;
    codes.push_back(tool.ResolveIPv4("host.lab", &address) ? 0 : LastSocketError());
    for (int i = 0; i < 2; ++i) {
      codes.push_back(tool.LookupHostName(inet_addr("198.18.0.1"), &name) ? 0 : LastSocketError());
    }
    codes.push_back(tool.LookupServiceName(80, true, &name) ? 0 : LastSocketError());
    return 0;
  });
  EXPECT_EQ(codes, (std::vector<int32_t>{10055, 10055, 10055, 10055}));
  EXPECT_EQ(window.refusals, 4) << "a refused reverse lookup is not cached";
  EXPECT_TRUE(window.Lamps().empty());
}

// Counts the polls of a lookup wait.
class CountingWindow : public RecordingWindow {
 public:
  using RecordingWindow::RecordingWindow;
  int32_t PollHostResult(uint32_t threadId, const HostEntry** entry) override {
    ++polls;
    return RecordingWindow::PollHostResult(threadId, entry);
  }
  std::atomic<int> polls{0};
};

TEST(ToolThread, TheLookupWaitSleepsUntilTheAnswerComes) {
  auto resolver = std::make_shared<ScriptedResolver>();
  resolver->byAddress[inet_addr("198.18.0.1")] = Host("router1.lab", {}, {inet_addr("198.18.0.1")});
  resolver->HoldAnswers();
  CountingWindow window(resolver);
  std::string name;
  auto* tool = new ScriptedTool([&](ScriptedTool& self) {
    return self.LookupHostName(inet_addr("198.18.0.1"), &name) ? 0 : 2;
  });
  StartTool(window, tool);
  for (int i = 0; i < 1000 && window.polls == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A polling loop would ask the window thousands of times meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_LE(window.polls, 2);
  resolver->ReleaseAnswers();
  EXPECT_EQ(window.WaitForEnd(5000), std::optional<int32_t>(0));
  EXPECT_EQ(name, "router1.lab");
}

// The window has one slot per kind; the two locks make threads that look up
// at the same time take turns, so none reads another's answer.
TEST(ToolThread, LookupsFromTwoThreadsOfOneToolTakeTurns) {
  constexpr int kLookups = 40;
  auto resolver = std::make_shared<ScriptedResolver>();
  auto address = [](int i) { return htonl(0xC6120100u + static_cast<uint32_t>(i)); };
  for (int i = 1; i <= kLookups; ++i) {
    resolver->byPort[{static_cast<uint16_t>(i), "tcp"}] =
        ServiceAnswer{0, ServiceEntry{"svc" + std::to_string(i), {}, static_cast<uint16_t>(i), "tcp"}};
    resolver->byAddress[address(i)] = Host("host" + std::to_string(i), {}, {address(i)});
  }
  RecordingWindow window(resolver);
  int mismatches = 0;
  std::mutex mismatchLock;
  const int32_t result = RunToEnd(window, [&](ScriptedTool& tool) {
    auto lookUp = [&](bool reverse) {
      for (int n = 1; n <= kLookups; ++n) {
        const int i = reverse ? kLookups + 1 - n : n;
        std::string service, host;
        const bool ok = tool.LookupServiceName(static_cast<uint16_t>(i), true, &service) &&
                        tool.LookupHostName(address(i), &host);
        if (!ok || service != "svc" + std::to_string(i) || host != "host" + std::to_string(i)) {
          std::lock_guard lock(mismatchLock);
          ++mismatches;
        }
      }
    };
    std::thread helper(lookUp, true);
    lookUp(false);
    helper.join();
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(window.ServiceRequests(), 2 * kLookups);
  EXPECT_EQ(window.HostRequests(), kLookups) << "the cache is shared by the tool's threads";
}

// A name service that hangs holds one thread's lookup; a stop of another
// thread that waits for its turn still ends that thread at once.
TEST(ToolThread, AStopIsNotHeldByAnotherThreadsLookup) {
  auto resolver = std::make_shared<ScriptedResolver>();
  resolver->HoldAnswers();
  RecordingWindow window(resolver);
  std::shared_ptr<ThreadQueue> queue;
  auto* tool = new ScriptedTool([&](ScriptedTool& self) {
    std::string held, waited;
    std::thread holder([&] { self.LookupServiceName(80, true, &held); });
    window.WaitForLampOn(1, 1, 5000);  // the holder's lookup is under way
    const int32_t code = self.LookupServiceName(81, true, &waited) ? 0 : LastSocketError();
    resolver->ReleaseAnswers();
    holder.join();
    return code;
  });
  queue = StartTool(window, tool);
  ASSERT_TRUE(window.WaitForLampOn(1, 1, 5000));
  queue->PostQuit();
  const std::optional<int32_t> end = window.WaitForEnd(5000);
  resolver->ReleaseAnswers();
  EXPECT_EQ(end, std::optional<int32_t>(1));
  if (!end) window.WaitForEnd(5000);
  EXPECT_EQ(window.ServiceRequests(), 1) << "the stopped thread asked nothing";
}

TEST(ToolThread, AQuitWakesAThreadThatWaitsOnASocket) {
  RecordingWindow window;
  std::atomic<bool> waiting{false};
  std::shared_ptr<ThreadQueue> queue;
  auto* tool = new ScriptedTool([&](ScriptedTool& self) {
    const int quiet = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);  // never receives
    pollfd waitSet[2] = {{quiet, POLLIN, 0}, {CurrentThreadQueue().WakeFd(), POLLIN, 0}};
    waiting = true;
    const int ready = poll(waitSet, 2, -1);
    close(quiet);
    if (ready != 1 || waitSet[1].revents == 0) return 2;
    const bool first = self.QuitRequested();
    const bool again = self.QuitRequested();
    return first && !again ? 1 : 3;
  });
  queue = StartTool(window, tool);
  for (int i = 0; i < 1000 && !waiting; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  queue->PostQuit();
  EXPECT_EQ(window.WaitForEnd(5000), std::optional<int32_t>(1));
}

TEST(ToolThread, TrailingSingleByteWhiteSpaceOnlyIsTrimmed) {
  EXPECT_EQ(TrimTrailingWhiteSpace("name \t\r\n\v\f"), "name");
  EXPECT_EQ(TrimTrailingWhiteSpace("名前　"), "名前　");  // the full-width space stays
}

// The engine tests' window: a run that misses its deadline, or is still
// going when its window goes away, fails the test and is stopped and waited
// for, so that it never reports to a window that is gone.
TEST(RecordingWindow, ARunLeftGoingIsStoppedAndAwaited) {
  const auto untilStopped = [](ScriptedTool& tool) {
    while (!tool.QuitRequested()) CurrentThreadQueue().WaitForWake(-1);
    tool.PostResultRow(0, {"after the stop"});
    return 1;
  };
  RecordingWindow missed;
  StartTool(missed, new ScriptedTool(untilStopped));
  std::optional<int32_t> end;
  EXPECT_NONFATAL_FAILURE(end = missed.AwaitEnd(50), "no end notice within 50 ms");
  EXPECT_EQ(end, std::nullopt);
  EXPECT_EQ(missed.WaitForEnd(0), std::optional<int32_t>(1));
  EXPECT_TRUE(missed.EndedAfterAllRows());

  EXPECT_NONFATAL_FAILURE(
      {
        RecordingWindow left;
        StartTool(left, new ScriptedTool(untilStopped));
      },
      "the window went away during its run");
}

}  // namespace
}  // namespace vireo
