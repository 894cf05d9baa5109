#include "tools/ipv6_range.h"

#include <gtest/gtest.h>
#include <net/if.h>

#include <optional>
#include <string>
#include <vector>

namespace vireo {
namespace {

IpAddress V6(const std::string& text) {
  const std::optional<IpAddress> address = IpAddress::Parse(text);
  if (!address) ADD_FAILURE() << "no address: " << text;
  return address.value_or(IpAddress::FromIPv6({}));
}

TEST(IPv6Range, ChecksRunInOrderAndARangeIsEveryAddressOfItsPrefix) {
  constexpr std::optional<int> kNone = std::nullopt;
  struct Case {
    const char* target;
    std::optional<int> prefix;
    int32_t result;
    const char* first;  // "" when refused
    uint32_t probeTotal;
    const char* last;
  };
  const Case cases[] = {
      // The target first, whatever the prefix.
      {"::", 120, 4098, "", 0, ""},
      {"fe80::1", 120, 4098, "", 0, ""},      // link-local without its interface
      {"ff05::1", kNone, 4098, "", 0, ""},    // a group beyond the link
      {"ff02::1", 120, 4098, "", 0, ""},      // a group is no range
      // Then the prefix: none, no number, too short.
      {"2001:db8::1", kNone, 4105, "", 0, ""},
      {"2001:db8::1", -1, 4104, "", 0, ""},
      {"2001:db8::1", 64, 4104, "", 0, ""},
      {"2001:db8::1", 119, 4104, "", 0, ""},
      {"2001:db8::1", 0, 4104, "", 0, ""},
      // Accepted: the host bits masked off, the all-zeros address included.
      {"2001:db8:18:1::77", 120, 0, "2001:db8:18:1::", 256, "2001:db8:18:1::ff"},
      {"2001:db8:18:1::1ff", 120, 0, "2001:db8:18:1::100", 256, "2001:db8:18:1::1ff"},
      {"2001:db8::1:ffff", 124, 0, "2001:db8::1:fff0", 16, "2001:db8::1:ffff"},
      {"2001:db8::5", 127, 0, "2001:db8::4", 2, "2001:db8::5"},
      {"2001:db8::5", 128, 0, "2001:db8::5", 1, "2001:db8::5"},
      {"fe80::1234%lo", 126, 0, "fe80::1234%lo", 4, "fe80::1237%lo"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.target) + "/" + std::to_string(c.prefix.value_or(-2));
    const IPv6Range range = PlanIPv6Range(V6(c.target), c.prefix);
    EXPECT_EQ(range.result, c.result) << what;
    if (c.result != 0) continue;
    EXPECT_FALSE(range.group) << what;
    EXPECT_EQ(range.probeTotal, c.probeTotal) << what;
    EXPECT_EQ(IPv6RangeDestination(range, 0), V6(c.first)) << what;
    EXPECT_EQ(IPv6RangeDestination(range, c.probeTotal - 1), V6(c.last)) << what;
  }
}

TEST(IPv6Range, AGroupGoesOutOnItsZoneElseOnTheChosenInterfaceElseNowhere) {
  const uint32_t loopback = if_nametoindex("lo");
  ASSERT_NE(loopback, 0u);
  struct Case {
    const char* target;
    uint32_t chosen;
    int32_t result;
    uint32_t interface;
  };
  const Case cases[] = {
      {"ff02::1%lo", 0, 0, loopback},
      {"ff02::1%lo", loopback + 1000, 0, loopback},  // the typed zone wins
      {"ff02::1", loopback, 0, loopback},
      {"ff02::2", loopback, 0, loopback},            // all routers: a group of the link too
      {"ff02::1", 0, 4106, 0},
  };
  for (const Case& c : cases) {
    const IPv6Range range = PlanIPv6Range(V6(c.target), std::nullopt, c.chosen);
    EXPECT_EQ(range.result, c.result) << c.target << " " << c.chosen;
    if (c.result != 0) continue;
    EXPECT_TRUE(range.group);
    EXPECT_EQ(range.probeTotal, static_cast<uint32_t>(kGroupEchoCount));
    const IpAddress group = IPv6RangeDestination(range, 2);
    EXPECT_EQ(group.scopeId(), c.interface) << c.target;
    EXPECT_EQ(IpAddress::FromIPv6(group.ipv6()), IpAddress::FromIPv6(V6(c.target).ipv6()));
  }
}

TEST(IPv6Range, PrefixTextIsADecimalLengthUpTo128) {
  const std::vector<std::pair<const char*, int>> cases = {
      {"120", 120}, {"128", 128}, {"0", 0}, {"064", 64}, {"129", -1}, {"", -1},
      {"12x", -1},  {"+12", -1},  {"-1", -1}, {"1200", -1}, {" 12", -1},
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(ParseIPv6Prefix(text), length) << text;
}

}  // namespace
}  // namespace vireo
