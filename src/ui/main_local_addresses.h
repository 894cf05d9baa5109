#pragma once

#include <vector>

#include "net/ip_address.h"

// The local host's own addresses: those of the interfaces that are up,
// loopback left out; the IPv4 ones in interface order, then the IPv6 ones
// (link-local ones scoped to their interface).
namespace vireo {

std::vector<IpAddress> LocalAddresses();

}  // namespace vireo
