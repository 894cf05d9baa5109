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
}

LanLab::LanLab(int hostCount) {
  if (hostCount < 0 || hostCount > 245) {
    throw std::invalid_argument("LanLab holds 0 to 245 hosts (198.18.4.10 to .254)");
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
}

}  // namespace lab
