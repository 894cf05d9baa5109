#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/ip_address.h"

// What the system resolver answered, as the window's lookup slots keep it.
namespace vireo {

struct HostEntry {
  std::string officialName;          // h_name
  std::vector<std::string> aliases;  // h_aliases, in the resolver's order
  int addressLength = 4;             // h_length
  std::vector<uint32_t> addresses;   // h_addr_list, network byte order
  // The name's IPv6 addresses (AAAA), beside the IPv4 ones above; for a
  // reverse lookup of an IPv6 address, that address.
  std::vector<IpAddress> addresses6 = {};
};

struct ServiceEntry {
  std::string name;                  // s_name
  std::vector<std::string> aliases;  // s_aliases
  uint16_t port = 0;                 // host byte order
  std::string protocol;              // "tcp" or "udp"
};

}  // namespace vireo
