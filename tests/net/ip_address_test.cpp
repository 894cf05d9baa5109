#include "net/ip_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>

#include "tests/net/hex_bytes.h"

namespace vireo {
namespace {

TEST(IpAddress, WritesTheCanonicalTextOfEachLiteral) {
  // Typed text, then what is shown for it.
  const std::pair<const char*, const char*> cases[] = {
      {"192.0.2.1", "192.0.2.1"},
      {"0.0.0.0", "0.0.0.0"},
      {"255.255.255.255", "255.255.255.255"},
      {"::", "::"},
      {"::1", "::1"},
      {"1::", "1::"},
      {"2001:DB8::1", "2001:db8::1"},
      {"2001:0db8:0000:0000:0000:0000:0000:0001", "2001:db8::1"},
      {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},     // first of equal runs
      {"2001:0:0:1:0:0:0:1", "2001:0:0:1::1"},           // longest run wins
      {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},  // one zero group stays
      {"2001:db8::0:1", "2001:db8::1"},
      {"fd00:0:0:1::", "fd00:0:0:1::"},
      {"0:0:0:0:0:0:0:0", "::"},
      {"1:0:0:0:0:0:0:0", "1::"},
      {"0:0:0:0:0:0:0:1", "::1"},
      {"abcd:ef01:2345:6789:abcd:ef01:2345:6789", "abcd:ef01:2345:6789:abcd:ef01:2345:6789"},
      {"::ffff:192.0.2.1", "::ffff:192.0.2.1"},
      {"::FFFF:c000:0201", "::ffff:192.0.2.1"},
      {"::192.0.2.1", "::c000:201"},  // only the mapped form keeps a dotted tail
      {"64:ff9b::c000:201", "64:ff9b::c000:201"},
      {"ff02::1", "ff02::1"},
      {"fe80::1", "fe80::1"},
  };
  for (const auto& [typed, shown] : cases) {
    const std::optional<IpAddress> address = IpAddress::Parse(typed);
    ASSERT_TRUE(address.has_value()) << typed;
    EXPECT_EQ(address->ToString(), shown) << typed;
    EXPECT_EQ(IpAddress::Parse(shown), address) << shown;
  }
}

TEST(IpAddress, RefusesTextThatIsNoLiteral) {
  const char* cases[] = {
      "",           "host.example",  "10.1",          "0x7f.0.0.1",      "1.2.3.256",
      "1.2.3.4.5",  "192.0.2.1%lo",  "1:2:3:4:5:6:7:8:9", "2001:db8:::1", "2001:db8::1::2",
      "12345::",    "fe80::1%",      "fe80::1%0",     "fe80::1%no-such-if0",  ":1",
      "[::1]",      "::1 ",          "fe80::g",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(IpAddress::Parse(text).has_value()) << text;
  }
  EXPECT_FALSE(IpAddress::Parse(std::string_view("::1\0x", 5)).has_value());
}

TEST(IpAddress, KeepsTheInterfaceOfAScopedAddress) {
  const uint32_t loopback = if_nametoindex("lo");
  ASSERT_NE(loopback, 0u);
  const std::optional<IpAddress> byName = IpAddress::Parse("FE80::1%lo");
  ASSERT_TRUE(byName.has_value());
  EXPECT_EQ(byName->scopeId(), loopback);
  EXPECT_TRUE(byName->IsLinkLocal());
  EXPECT_EQ(byName->ToString(), "fe80::1%lo");
  EXPECT_EQ(IpAddress::Parse("fe80::1%" + std::to_string(loopback)), byName);
  // An index no interface has is kept, and shown as the number.
  const std::optional<IpAddress> byIndex = IpAddress::Parse("fe80::1%4000000");
  ASSERT_TRUE(byIndex.has_value());
  EXPECT_EQ(byIndex->ToString(), "fe80::1%4000000");
  EXPECT_NE(byIndex, IpAddress::Parse("fe80::1"));
}

TEST(IpAddress, KeepsTheIPv4FormTheOtherLayersUse) {
  const IpAddress address = *IpAddress::Parse("192.0.2.10");
  EXPECT_TRUE(address.IsIPv4());
  EXPECT_EQ(address.ipv4(), testing::Address(192, 0, 2, 10));
  EXPECT_EQ(address, IpAddress::FromIPv4(testing::Address(192, 0, 2, 10)));
  EXPECT_EQ(address.SocketFamily(), AF_INET);
  EXPECT_EQ(IpAddress(), *IpAddress::Parse("0.0.0.0"));

  const IpAddress mapped = *IpAddress::Parse("::ffff:192.0.2.10");
  EXPECT_TRUE(mapped.IsIPv6());
  EXPECT_TRUE(mapped.IsV4Mapped());
  EXPECT_NE(mapped, address);
  EXPECT_EQ(mapped.Unmapped(), address);
  EXPECT_EQ(address.ipv6(), mapped.ipv6());
  EXPECT_EQ(IpAddress::Parse("2001:db8::1")->Unmapped(), IpAddress::Parse("2001:db8::1"));
}

TEST(IpAddress, TellsTheKindsOfAddress) {
  struct Case {
    const char* text;
    bool unspecified, loopback, multicast, linkLocal;
  };
  const Case cases[] = {
      {"0.0.0.0", true, false, false, false},   {"127.0.0.5", false, true, false, false},
      {"224.0.0.1", false, false, true, false}, {"192.0.2.1", false, false, false, false},
      {"::", true, false, false, false},        {"::1", false, true, false, false},
      {"ff02::1", false, false, true, true},    {"ff05::1", false, false, true, false},
      {"fe80::1", false, false, false, true},   {"febf::1", false, false, false, true},
      {"fec0::1", false, false, false, false},  {"2001:db8::1", false, false, false, false},
  };
  for (const Case& c : cases) {
    const IpAddress address = *IpAddress::Parse(c.text);
    EXPECT_EQ(address.IsUnspecified(), c.unspecified) << c.text;
    EXPECT_EQ(address.IsLoopback(), c.loopback) << c.text;
    EXPECT_EQ(address.IsMulticast(), c.multicast) << c.text;
    EXPECT_EQ(address.IsLinkLocal(), c.linkLocal) << c.text;
  }
}

TEST(IpAddress, ConvertsToAndFromSocketAddresses) {
  const IpAddress ipv4 = *IpAddress::Parse("198.18.0.1");
  const SocketAddress v4 = ipv4.ToSockaddr(33434);
  ASSERT_EQ(v4.length, sizeof(sockaddr_in));
  const auto* in = reinterpret_cast<const sockaddr_in*>(&v4.storage);
  EXPECT_EQ(in->sin_family, AF_INET);
  EXPECT_EQ(ntohs(in->sin_port), 33434);
  EXPECT_EQ(in->sin_addr.s_addr, ipv4.ipv4());
  EXPECT_EQ(IpAddress::FromSockaddr(v4.get(), v4.length), ipv4);

  const IpAddress ipv6 = *IpAddress::Parse("fe80::1%lo");
  const SocketAddress v6 = ipv6.ToSockaddr(7);
  ASSERT_EQ(v6.length, sizeof(sockaddr_in6));
  const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&v6.storage);
  EXPECT_EQ(in6->sin6_family, AF_INET6);
  EXPECT_EQ(ntohs(in6->sin6_port), 7);
  EXPECT_EQ(in6->sin6_scope_id, if_nametoindex("lo"));
  EXPECT_EQ(in6->sin6_addr.s6_addr[0], 0xFE);
  EXPECT_EQ(in6->sin6_addr.s6_addr[15], 0x01);
  EXPECT_EQ(IpAddress::FromSockaddr(v6.get(), v6.length), ipv6);

  // A length too short for the family, or another family, gives nothing.
  EXPECT_FALSE(IpAddress::FromSockaddr(v6.get(), sizeof(sockaddr_in)).has_value());
  EXPECT_FALSE(IpAddress::FromSockaddr(v4.get(), 2).has_value());
  EXPECT_FALSE(IpAddress::FromSockaddr(nullptr, 0).has_value());
  sockaddr_storage unix{};
  unix.ss_family = AF_UNIX;
  EXPECT_FALSE(IpAddress::FromSockaddr(reinterpret_cast<sockaddr*>(&unix), sizeof unix));
}

TEST(IpAddress, OrdersIPv4BeforeIPv6AndEachByValue) {
  const char* ascending[] = {"1.2.3.4",  "9.0.0.0",     "10.0.0.1",    "192.0.2.1", "::",
                             "::1",      "::ffff:1.2.3.4", "2001:db8::1", "2001:db8::2",
                             "fe80::1",  "fe80::1%1",   "ff02::1"};
  for (std::size_t i = 1; i < std::size(ascending); ++i) {
    EXPECT_LT(*IpAddress::Parse(ascending[i - 1]), *IpAddress::Parse(ascending[i]))
        << ascending[i - 1] << " < " << ascending[i];
  }
}

}  // namespace
}  // namespace vireo
