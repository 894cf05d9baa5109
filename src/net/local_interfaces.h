#pragma once

#include <cstdint>
#include <string>
#include <vector>

// This host's IPv4 addresses with their interfaces, and the address the
// kernel would send from.
namespace vireo {

struct InterfaceAddress {
  uint32_t address = 0;   // network order
  std::string interface;  // "eth0"
  bool loopback = false;
};

// The addresses of the interfaces that are up, in interface order.
std::vector<InterfaceAddress> InterfaceAddresses();

// Where probes to `destination` leave from: `chosen` when it is not 0, else
// the address the routing table picks (a connected UDP socket's own name; no
// packet is sent); with the interface that holds it. Address 0 when there is
// no route.
InterfaceAddress SourceFor(uint32_t destination, uint32_t chosen);

}  // namespace vireo
