#include "ui/main_local_addresses.h"

#include "net/local_interfaces.h"

namespace vireo {

std::vector<uint32_t> LocalIpv4Addresses() {
  std::vector<uint32_t> addresses;
  for (const InterfaceAddress& local : InterfaceAddresses()) {
    if (local.address.IsIPv4() && !local.loopback) addresses.push_back(local.address.ipv4());
  }
  return addresses;
}

}  // namespace vireo
