// The rules a typed target passes before a run, shared by the window and the
// report mode.
#include "tools/target_rules.h"

#include <gtest/gtest.h>

#include "net/ipv4_address.h"
#include "net/result_code.h"

namespace vireo {
namespace {

TEST(TargetRules, EachTypedTargetIsTakenOrRefusedWithItsMessage) {
  struct Case {
    const char* typed;
    bool hostSearch;
    int32_t result;
    const char* target;  // what the run gets when taken
  };
  const Case cases[] = {
      {"198.18.0.1", false, 0, "198.18.0.1"},
      {"  198.18.0.1\t", false, 0, "198.18.0.1"},
      {"lab-host.example", false, 0, "lab-host.example"},
      // ping takes neither: no address or name holds a blank.
      {"198.18.211.2 198.18.211.7", false, kUnknownAddress, ""},
      {"198.18.211.2\t198.18.211.7", true, kUnknownAddress, ""},
      {"198.18.0.1\x1b[2J", false, kUnknownAddress, ""},
      {"ho\rst", false, kUnknownAddress, ""},
      {"\r\nhost \n", false, 0, "host"},
      // A zone belongs to a link-scoped address only.
      {"2001:db8::2%eth0", false, kZoneOnGlobalAddress, ""},
      {"[2001:db8::2%eth0]", false, kZoneOnGlobalAddress, ""},
      {"2001:db8::/120", false, 0, "2001:db8::/120"},
      {"2001:db8::%eth0/124", true, kZoneOnGlobalAddress, ""},
      {"fe80::1%eth0", false, 0, "fe80::1%eth0"},
      {"ff02::1%eth0", true, 0, "ff02::1%eth0"},
      {"2001:db8::2", false, 0, "2001:db8::2"},
      // The sweep's range, by prefix or dotted mask.
      {"198.18.4.0/0", true, kPrefixOutOfRange, ""},
      {"198.18.4.0/21", true, kPrefixOutOfRange, ""},
      {"198.18.4.0/22", true, 0, "198.18.4.0/22"},
      {"198.18.4.0/30", true, 0, "198.18.4.0/30"},
      {"198.18.4.0/31", true, kPrefixOutOfRange, ""},
      {"198.18.4.0/32", true, kPrefixOutOfRange, ""},
      {"198.18.4.0/255.255.255.0", true, 0, "198.18.4.0/255.255.255.0"},
      {"198.18.4.0/0.0.0.0", true, kPrefixOutOfRange, ""},
      {"198.18.4.0/255.255.255.255", true, kPrefixOutOfRange, ""},
      {"lab-host/16", true, kPrefixOutOfRange, ""},
      // Not a prefix: the mask parser's (or the engine's) to refuse.
      {"198.18.4.0/33", true, 0, "198.18.4.0/33"},
      {"198.18.4.0/x", true, 0, "198.18.4.0/x"},
      {"lab-host/124", true, 0, "lab-host/124"},
      {"2001:db8::/64", true, kIPv6RangeTooLarge, ""},
      {"2001:db8::/0", true, kIPv6RangeTooLarge, ""},
      {"2001:db8::/129", true, kIPv6RangeTooLarge, ""},
      {"2001:db8::/128", true, 0, "2001:db8::/128"},
      // Elsewhere a slash is no prefix: a URL's path, cut off by the window.
      {"198.18.4.0/0", false, 0, "198.18.4.0/0"},
  };
  for (const Case& c : cases) {
    const TargetCheck check = CheckTypedTarget(c.typed, c.hostSearch);
    EXPECT_EQ(check.result, c.result) << c.typed;
    if (c.result == 0) EXPECT_EQ(check.target, c.target) << c.typed;
  }
}

TEST(TargetRules, AnAddressFollowedByOtherTextIsNoAddress) {
  // inet_aton alone reads the first address and ignores the rest.
  EXPECT_EQ(ParseDottedAddress("198.18.211.2 198.18.211.7"), kInvalidAddress);
  EXPECT_EQ(ParseDottedAddress("198.18.211.2\n"), kInvalidAddress);
  EXPECT_EQ(ParseDottedAddress(" 198.18.211.2"), kInvalidAddress);
  EXPECT_NE(ParseDottedAddress("198.18.211.2"), kInvalidAddress);
}

}  // namespace
}  // namespace vireo
