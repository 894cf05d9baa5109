#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "net/cp932.h"
#include "net/socket_error.h"
#include "support/recording_window.h"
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
  RunToEnd(window, [&](ScriptedTool& tool) { return tool.ResolveHostAddress("198.18.0.2", &address) ? 0 : 2; });
  EXPECT_EQ(address, inet_addr("198.18.0.2"));
  EXPECT_EQ(window.HostRequests(), 0);
  EXPECT_TRUE(window.Lamps().empty());
}

TEST(ToolThread, ForwardLookupAnswers) {
  auto resolver = std::make_shared<ScriptedResolver>();
  resolver->byName["0.0.0.0"] = Host("zero", {}, {inet_addr("198.18.0.9")});
  resolver->byName["two"] = Host("two", {}, {inet_addr("198.18.0.3"), inet_addr("198.18.0.4")});
  resolver->byName["v6"] = Host("v6", {}, {}, 16);
  struct Case {
    const char* text;
    uint32_t expected;
  } cases[] = {
      {"0.0.0.0", inet_addr("198.18.0.9")},  // not taken as an address
      {"two", inet_addr("198.18.0.3")},      // the first address
      {"v6", INADDR_NONE},                   // address length other than 4
      {"nowhere", INADDR_NONE},              // lookup error: still a success
  };
  for (const Case& c : cases) {
    RecordingWindow window(resolver);
    uint32_t address = 0;
    const int32_t result =
        RunToEnd(window, [&](ScriptedTool& tool) { return tool.ResolveHostAddress(c.text, &address) ? 0 : 2; });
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
  tool->SetOwner(&window);
  ASSERT_TRUE(tool->CreateSuspended());
  queue = tool->Queue();
  tool->Resume();
  // Wait until the lookup is outstanding (lamp 1 lit), then stop.
  for (int i = 0; i < 1000 && window.Lamps().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  queue->PostQuit();
  EXPECT_EQ(window.WaitForEnd(5000), std::optional<int32_t>(1));
  const auto lamps = window.Lamps();
  ASSERT_FALSE(lamps.empty());
  EXPECT_EQ(lamps.back().lamp, 1);
  EXPECT_EQ(lamps.back().state, 0);
  resolver->ReleaseAnswers();
}

TEST(ToolThread, TrailingSingleByteWhiteSpaceOnlyIsTrimmed) {
  EXPECT_EQ(TrimTrailingWhiteSpace("name \t\r\n\v\f"), "name");
  EXPECT_EQ(TrimTrailingWhiteSpace("名前　"), "名前　");  // the full-width space stays
}

}  // namespace
}  // namespace vireo
