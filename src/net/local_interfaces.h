#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/ip_address.h"

// This host's addresses with their interfaces, and the address the kernel
// would send from.
namespace vireo {

struct InterfaceAddress {
  IpAddress address;      // a link-local IPv6 address carries its interface as scope
  std::string interface;  // "eth0"
  uint32_t index = 0;     // the interface's index; 0 when unknown
  bool loopback = false;
};

// The addresses of the interfaces that are up: the IPv4 ones in interface
// order, then the IPv6 ones in interface order.
std::vector<InterfaceAddress> InterfaceAddresses();

// The interface that holds `address`; an unscoped link-local address matches
// on any interface. nullopt when no interface that is up holds it.
std::optional<InterfaceAddress> InterfaceHolding(const IpAddress& address);

// Where probes to `destination` leave from: `chosen` when it is not
// unspecified, else the address the routing table picks (a connected UDP
// socket's own name; no packet is sent); with the interface that holds it.
// An unspecified address when there is no route.
InterfaceAddress SourceFor(const IpAddress& destination, const IpAddress& chosen);

}  // namespace vireo
