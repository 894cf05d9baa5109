#include "lab_network.h"

#include <stdexcept>

namespace lab {

ChainLab::ChainLab() {
  client = lab.AddHost("client");
  router1 = lab.AddHost("router1");
  router2 = lab.AddHost("router2");
  target = lab.AddHost("target");
  lab.Link(client, clientAddress + "/24", router1, router1Address + "/24");
  lab.Link(router1, router1FarAddress + "/24", router2, router2Address + "/24");
  lab.Link(router2, router2FarAddress + "/24", target, targetAddress + "/24");
  lab.EnableForwarding(router1);
  lab.EnableForwarding(router2);
  lab.DefaultRoute(client, router1Address);
  lab.Route(router1, "198.18.2.0/24", router2Address);
  lab.Route(router2, "198.18.0.0/24", router1FarAddress);
  lab.DefaultRoute(target, router2FarAddress);
  lab.AddAddress(client, clientAddress6 + "/64", "eth0");
  lab.AddAddress(router1, router1Address6 + "/64", "eth0");
  lab.AddAddress(router1, router1FarAddress6 + "/64", "eth1");
  lab.AddAddress(router2, router2Address6 + "/64", "eth0");
  lab.AddAddress(router2, router2FarAddress6 + "/64", "eth1");
  lab.AddAddress(target, targetAddress6 + "/64", "eth0");
  lab.DefaultRoute(client, router1Address6);
  lab.Route(router1, "2001:db8:18:2::/64", router2Address6);
  lab.Route(router2, "2001:db8:18::/64", router1FarAddress6);
  lab.DefaultRoute(target, router2FarAddress6);
  // A router's own "no route" answer is throttled by a machine-wide limit
  // (net.ipv4.route.error_cost, not per namespace) that any other ICMP error
  // to the same client drains; an nft reject is not, so tests get every one.
  for (const auto& router : {router1, router2}) {
    lab.Nft(router,
            "table ip lab_router {\n"
            "  chain prerouting {\n"
            "    type filter hook prerouting priority 0;\n"
            "    fib daddr type { local, broadcast, multicast } accept\n"
            "    ip daddr != { 0.0.0.0/8, 224.0.0.0/3 } fib daddr oif missing "
            "reject with icmp type net-unreachable\n"
            "  }\n"
            "}\n");
  }
}

LanLab::LanLab(int hostCount, int ipv4PrefixLength) : prefixLength(ipv4PrefixLength) {
  if (prefixLength < 24 || prefixLength > 28) throw std::invalid_argument("LanLab's prefix is /24 to /28");
  const int room = (1 << (32 - prefixLength)) - 11;  // .10 up to the one below the broadcast
  if (hostCount < 0 || hostCount > room) {
    throw std::invalid_argument("LanLab holds 0 to " + std::to_string(room) + " hosts from 198.18.4.10");
  }
  client = lab.AddHost("client");
  std::vector<std::pair<std::string, std::string>> members = {
      {client, clientAddress + "/" + std::to_string(prefixLength)}};
  for (int i = 0; i < hostCount; ++i) {
    hosts.push_back(lab.AddHost("host" + std::to_string(i)));
    hostAddresses.push_back("198.18.4." + std::to_string(10 + i));
    members.emplace_back(hosts.back(), hostAddresses.back() + "/" + std::to_string(prefixLength));
  }
  bridge = lab.Lan(members);
  lab.AddAddress(client, clientAddress6 + "/64");
  for (int i = 0; i < hostCount; ++i) {
    hostAddresses6.push_back("2001:db8:18:4::" + std::to_string(10 + i));
    lab.AddAddress(hosts[i], hostAddresses6.back() + "/64");
  }
}

}  // namespace lab
