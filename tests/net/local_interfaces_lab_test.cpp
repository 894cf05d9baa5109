// This host's interface list and the source address, in a lab host with two
// global IPv6 addresses, against what `ip` says of the same namespace.
#include <gtest/gtest.h>
#include <net/if.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "lab_network.h"
#include "net/ip_address.h"
#include "net/local_interfaces.h"

namespace vireo {
namespace {

// "eth0 2001:db8:18::2" per address of the family, as `ip -o addr` lists them.
std::vector<std::string> IpListing(lab::Lab& lab, const std::string& host, const char* family) {
  std::istringstream lines(lab.Output(
      host, std::string("ip -o ") + family + " addr show up | awk '{split($4, a, \"/\"); print $2, a[1]}'"));
  std::vector<std::string> entries;
  for (std::string line; std::getline(lines, line);) entries.push_back(line);
  return entries;
}

TEST(LocalInterfacesLab, ListsBothFamiliesIPv4FirstAsIpSeesThem) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  chain.lab.AddAddress(chain.client, "2001:db8:18::3/64", "eth0");
  const std::vector<std::string> ipv4 = IpListing(chain.lab, chain.client, "-4");
  const std::vector<std::string> ipv6 = IpListing(chain.lab, chain.client, "-6");
  ASSERT_FALSE(ipv6.empty());

  std::vector<InterfaceAddress> listed;
  unsigned eth0 = 0;
  {
    const auto inside = chain.lab.Enter(chain.client);
    listed = InterfaceAddresses();
    eth0 = if_nametoindex("eth0");
  }
  ASSERT_NE(eth0, 0u);
  std::vector<std::string> seen4;
  std::vector<std::string> seen6;
  bool ipv6Begun = false;
  for (const InterfaceAddress& local : listed) {
    if (local.address.IsIPv6()) ipv6Begun = true;
    EXPECT_EQ(local.address.IsIPv4(), !ipv6Begun) << "IPv4 after IPv6: " << local.address;
    EXPECT_EQ(local.loopback, local.interface == "lo") << local.address;
    if (local.interface == "eth0") {
      EXPECT_EQ(local.index, eth0);
    }
    // A link-local address names its interface; ip prints it without.
    std::string text = local.address.ToString();
    if (local.address.IsLinkLocal()) {
      EXPECT_EQ(local.address.scopeId(), eth0) << text;
      text = text.substr(0, text.find('%'));
    }
    (local.address.IsIPv4() ? seen4 : seen6).push_back(local.interface + " " + text);
  }
  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(seen4), sorted(ipv4));
  EXPECT_EQ(sorted(seen6), sorted(ipv6));
  EXPECT_NE(std::find(seen6.begin(), seen6.end(), "eth0 2001:db8:18::3"), seen6.end());
}

TEST(LocalInterfacesLab, FindsTheInterfaceOfAnAddressAndTheSourceTowardsATarget) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  chain.lab.AddAddress(chain.client, "2001:db8:18::3/64", "eth0");
  ASSERT_EQ(chain.lab.Run(chain.client, "ip -6 route add unreachable 2001:db8:99::/48"), 0);
  const std::string routeSource = chain.lab.Output(
      chain.client, "ip -6 route get " + chain.targetAddress6 +
                        " | sed -n 's/.* src \\([^ ]*\\).*/\\1/p'");
  const std::string linkLocal = chain.lab.Output(
      chain.client, "ip -o -6 addr show dev eth0 scope link | awk '{split($4, a, \"/\"); print a[1]}'");
  const std::string routerLinkLocal = chain.lab.Output(
      chain.router1, "ip -o -6 addr show dev eth0 scope link | awk '{split($4, a, \"/\"); print a[1]}'");
  ASSERT_FALSE(linkLocal.empty());
  ASSERT_FALSE(routerLinkLocal.empty());

  const auto inside = chain.lab.Enter(chain.client);
  const unsigned eth0 = if_nametoindex("eth0");
  const IpAddress second = *IpAddress::Parse("2001:db8:18::3");
  const IpAddress target6 = *IpAddress::Parse(chain.targetAddress6);
  const IpAddress clientLinkLocal = *IpAddress::Parse(linkLocal.substr(0, linkLocal.find('\n')));

  struct Holding {
    std::string text;
    std::string interface;  // empty: no interface holds it
    IpAddress address;      // as the list gives it
  } holdings[] = {
      {"2001:db8:18::3", "eth0", second},
      {chain.clientAddress6, "eth0", *IpAddress::Parse(chain.clientAddress6)},
      {chain.clientAddress, "eth0", IpAddress::FromIPv4(lab::Address(chain.clientAddress))},
      {"::1", "lo", *IpAddress::Parse("::1")},
      // Typed without its zone, a link-local address is still found, scoped.
      {clientLinkLocal.ToString().substr(0, clientLinkLocal.ToString().find('%')), "eth0",
       IpAddress::FromIPv6(clientLinkLocal.ipv6(), eth0)},
      {clientLinkLocal.ToString(), "eth0", IpAddress::FromIPv6(clientLinkLocal.ipv6(), eth0)},
      {chain.targetAddress6, "", {}},
      {"2001:db8:18::", "", {}},
  };
  for (const Holding& h : holdings) {
    const std::optional<InterfaceAddress> found = InterfaceHolding(*IpAddress::Parse(h.text));
    if (h.interface.empty()) {
      EXPECT_FALSE(found) << h.text;
      continue;
    }
    ASSERT_TRUE(found) << h.text;
    EXPECT_EQ(found->interface, h.interface) << h.text;
    EXPECT_EQ(found->index, if_nametoindex(h.interface.c_str())) << h.text;
    EXPECT_EQ(found->address, h.address) << h.text;
  }
  EXPECT_FALSE(InterfaceHolding(IpAddress::FromIPv6({})));

  // The route's own choice, as `ip route get` gives it; a chosen one as it is.
  InterfaceAddress source = SourceFor(target6, IpAddress::FromIPv6({}));
  EXPECT_EQ(source.address.ToString() + "\n", routeSource);
  EXPECT_EQ(source.interface, "eth0");
  source = SourceFor(target6, second);
  EXPECT_EQ(source.address, second);
  EXPECT_EQ(source.interface, "eth0");
  EXPECT_EQ(source.index, eth0);
  // Towards a link-local neighbour the source is this link's own, scoped.
  const IpAddress router = *IpAddress::Parse(routerLinkLocal.substr(0, routerLinkLocal.find('\n')) + "%eth0");
  source = SourceFor(router, IpAddress::FromIPv6({}));
  EXPECT_EQ(source.address, IpAddress::FromIPv6(clientLinkLocal.ipv6(), eth0));
  EXPECT_EQ(source.interface, "eth0");
  // A chosen IPv4 address names only the link: the IPv6 source is the route's.
  source = SourceFor(router, IpAddress::FromIPv4(lab::Address(chain.clientAddress)));
  EXPECT_EQ(source.address, IpAddress::FromIPv6(clientLinkLocal.ipv6(), eth0));
  // No route: unknown.
  source = SourceFor(*IpAddress::Parse("2001:db8:99::1"), IpAddress::FromIPv6({}));
  EXPECT_TRUE(source.address.IsUnspecified());
  EXPECT_TRUE(source.interface.empty());
}

}  // namespace
}  // namespace vireo
