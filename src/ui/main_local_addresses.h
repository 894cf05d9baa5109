#pragma once

#include <cstdint>
#include <vector>

// The local host's own IPv4 addresses: those of the interfaces that are up,
// in interface order, loopback left out (network byte order).
namespace vireo {

std::vector<uint32_t> LocalIpv4Addresses();

}  // namespace vireo
