#include <arpa/inet.h>
#include <gtest/gtest.h>


#include "support/recording_window.h"
#include "support/tool_start.h"
#include "tools/row_timing_window.h"
#include "tools/name_lookup_thread.h"
#include "workers/scripted_resolver.h"

namespace vireo {
namespace {

using testing::RecordingWindow;
using testing::ScriptedResolver;
using Rows = std::vector<std::vector<std::string>>;

HostAnswer Host(std::string name, std::vector<std::string> aliases,
                std::vector<const char*> addresses, int length = 4,
                std::vector<const char*> addresses6 = {}) {
  HostAnswer answer{0, HostEntry{std::move(name), std::move(aliases), length, {}}};
  for (const char* dotted : addresses) answer.entry.addresses.push_back(inet_addr(dotted));
  for (const char* text : addresses6) answer.entry.addresses6.push_back(*IpAddress::Parse(text));
  return answer;
}

int32_t RunLookup(RecordingWindow& window, const std::string& target) {
  auto* tool = new NameLookupThread(target);
  StartTool(window, tool);
  return window.WaitForEnd(10000).value_or(-1);
}

// The three texts of each row; texts 3-5 must stay empty.
Rows Shown(const RecordingWindow& window) {
  Rows shown;
  for (const auto& row : window.RowTexts()) {
    EXPECT_EQ(row[3] + row[4] + row[5], "");
    shown.push_back({row[0], row[1], row[2]});
  }
  return shown;
}

TEST(NameLookup, RowsPairAddressesWithNames) {
  auto resolver = std::make_shared<ScriptedResolver>();
  resolver->byName["three.lab"] =
      Host("three.lab", {"alias.lab"}, {"198.18.9.1", "198.18.9.2", "198.18.9.3"});
  resolver->byName["one.lab"] = Host("one.lab  ", {"a1.lab", "a2.lab\t"}, {"198.18.9.5"});
  resolver->byName["0.0.0.0"] = Host("zero.lab", {}, {"198.18.9.6"});
  resolver->byName["255.255.255.255"] = Host("all.lab", {}, {"198.18.9.7"});
  resolver->byName["v6only.lab"] = Host("v6only.lab", {}, {}, 16);
  resolver->byName["empty.lab"] = Host("empty.lab", {"x"}, {});
  resolver->byAddress[inet_addr("198.18.9.5")] = Host("one.lab", {}, {"198.18.9.5"});
  resolver->byAddress[inet_addr("198.18.0.9")] = Host("short.lab", {}, {"198.18.0.9"});

  const std::string unknown = kUnknownName;
  struct Case {
    std::string target;
    Rows rows;
  } cases[] = {
      {"three.lab",
       {{" - ", "198. 18.  9.  1", "three.lab"},
        {" - ", "198. 18.  9.  2", "alias.lab"},
        {" - ", "198. 18.  9.  3", ""}}},
      {"one.lab",
       {{" - ", "198. 18.  9.  5", "one.lab"}, {" - ", "", "a1.lab"}, {" - ", "", "a2.lab"}}},
      {"198.18.9.5", {{" - ", "198. 18.  9.  5", "one.lab"}}},       // reverse
      {"198.18.9", {{" - ", "198. 18.  0.  9", "short.lab"}}},        // shorter numeric form
      {"0.0.0.0", {{" - ", "198. 18.  9.  6", "zero.lab"}}},          // a name, not an address
      {"255.255.255.255", {{" - ", "198. 18.  9.  7", "all.lab"}}},
      {"nowhere.lab", {{" - ", unknown, unknown}}},
      {"v6only.lab", {{" - ", unknown, unknown}}},
      {"empty.lab", {{" - ", unknown, unknown}}},  // success without an address
  };
  for (const Case& c : cases) {
    RecordingWindow window(resolver);
    EXPECT_EQ(RunLookup(window, c.target), 0) << c.target;
    EXPECT_EQ(Shown(window), c.rows) << c.target;
    for (const ResultRow& row : window.Rows()) EXPECT_EQ(row.state, 7);
    const auto lamps = window.Lamps();
    ASSERT_FALSE(lamps.empty());
    EXPECT_EQ(lamps.front().lamp, 1);
    EXPECT_EQ(lamps.back().state, 0) << c.target << ": a lamp left on";
  }
}

TEST(NameLookup, IPv6AddressesFollowTheIPv4OnesInCanonicalText) {
  auto resolver = std::make_shared<ScriptedResolver>();
  resolver->byName["both.lab"] = Host("both.lab", {"b1.lab"}, {"198.18.9.1", "198.18.9.2"}, 4,
                                      {"2001:db8:18:9::1", "2001:db8:0:0:1:0:0:1"});
  resolver->byName["six.lab"] = Host("six.lab", {}, {}, 16, {"2001:DB8:18:9:0:0:0:6"});
  resolver->byIpv6Address[*IpAddress::Parse("2001:db8:18:9::6")] =
      Host("six.lab", {}, {}, 16, {"2001:db8:18:9::6"});
  resolver->byIpv6Address[*IpAddress::Parse("::ffff:198.18.9.1")] =
      Host("mapped.lab", {}, {}, 16, {"::ffff:198.18.9.1"});

  const std::string unknown = kUnknownName;
  struct Case {
    std::string target;
    Rows rows;
  } cases[] = {
      {"both.lab",
       {{" - ", "198. 18.  9.  1", "both.lab"},
        {" - ", "198. 18.  9.  2", "b1.lab"},
        {" - ", "2001:db8:18:9::1", ""},
        {" - ", "2001:db8::1:0:0:1", ""}}},
      {"six.lab", {{" - ", "2001:db8:18:9::6", "six.lab"}}},
      // Reverse, however the address is written.
      {"2001:DB8:18:9:0::6", {{" - ", "2001:db8:18:9::6", "six.lab"}}},
      {"::ffff:198.18.9.1", {{" - ", "::ffff:198.18.9.1", "mapped.lab"}}},
      {"2001:db8:18:9::99", {{" - ", unknown, unknown}}},
      {"2001:db8::zz", {{" - ", unknown, unknown}}},  // no literal: a name that is not found
  };
  for (const Case& c : cases) {
    RecordingWindow window(resolver);
    EXPECT_EQ(RunLookup(window, c.target), 0) << c.target;
    EXPECT_EQ(Shown(window), c.rows) << c.target;
  }
}

TEST(NameLookup, RowsAfterTheFirstFollow50MsApart) {
  auto resolver = std::make_shared<ScriptedResolver>();
  resolver->byName["many.lab"] =
      Host("many.lab", {"a1.lab", "a2.lab", "a3.lab"}, {"198.18.9.1", "198.18.9.2"});
  testing::RowTimingWindow window(resolver);
  auto* tool = new NameLookupThread("many.lab");
  StartTool(window, tool);
  ASSERT_EQ(window.WaitForEnd(10000), std::optional<int32_t>(0));
  ASSERT_EQ(window.Rows().size(), 4u);
  // Less a millisecond of tick rounding.
  EXPECT_GE(window.ShortestRowGap(), std::chrono::milliseconds(49));
}

TEST(NameLookup, StopWhileTheLookupIsPendingEndsWithOneAndNoRow) {
  auto resolver = std::make_shared<ScriptedResolver>();
  resolver->HoldAnswers();
  RecordingWindow window(resolver);
  auto* tool = new NameLookupThread("slow.lab");
  auto queue = StartTool(window, tool);
  EXPECT_TRUE(window.WaitForLampOn(1, 1, 5000));
  queue->PostQuit();
  EXPECT_EQ(window.WaitForEnd(5000), std::optional<int32_t>(1));
  EXPECT_TRUE(window.Rows().empty());
  ASSERT_FALSE(window.Lamps().empty());
  EXPECT_EQ(window.Lamps().back().lamp, 1);
  EXPECT_EQ(window.Lamps().back().state, 0);
  resolver->ReleaseAnswers();
}

TEST(NameLookup, StopWhileListingKeepsTheRowsDelivered) {
  auto resolver = std::make_shared<ScriptedResolver>();
  std::vector<std::string> aliases(40, "alias.lab");
  resolver->byName["many.lab"] = Host("many.lab", aliases, {"198.18.9.1"});
  RecordingWindow window(resolver);
  auto* tool = new NameLookupThread("many.lab");
  auto queue = StartTool(window, tool);
  ASSERT_TRUE(window.WaitForRows(3, 5000));
  queue->PostQuit();
  EXPECT_EQ(window.WaitForEnd(5000), std::optional<int32_t>(1));
  const std::size_t shown = window.Rows().size();
  EXPECT_GE(shown, 3u);
  EXPECT_LT(shown, 41u);
  EXPECT_EQ(window.Lamps().back().lamp, 2);
  EXPECT_EQ(window.Lamps().back().state, 0);
}

// A window whose resolver refuses every request.
class RefusingWindow : public RecordingWindow {
 public:
  int32_t RequestHostByName(uint32_t, const char*) override { return 10055; }
};

TEST(NameLookup, ARefusedRequestEndsTheRunWithItsCode) {
  RefusingWindow window;
  EXPECT_EQ(RunLookup(window, "any.lab"), 10055);
  EXPECT_TRUE(window.Rows().empty());
  EXPECT_TRUE(window.Lamps().empty());
}

}  // namespace
}  // namespace vireo
