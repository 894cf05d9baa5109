#include "ui/main_local_addresses.h"

#include "net/local_interfaces.h"

namespace vireo {

std::vector<IpAddress> LocalAddresses() {
  std::vector<IpAddress> addresses;
  for (const InterfaceAddress& local : InterfaceAddresses()) {
    if (!local.loopback) addresses.push_back(local.address);
  }
  return addresses;
}

}  // namespace vireo
