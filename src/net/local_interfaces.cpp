#include "net/local_interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vireo {

std::vector<InterfaceAddress> InterfaceAddresses() {
  std::vector<InterfaceAddress> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0) continue;
    addresses.push_back({reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr,
                         entry->ifa_name, (entry->ifa_flags & IFF_LOOPBACK) != 0});
  }
  freeifaddrs(list);
  return addresses;
}

InterfaceAddress SourceFor(uint32_t destination, uint32_t chosen) {
  InterfaceAddress source;
  source.address = chosen;
  if (chosen == 0) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return source;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(9);  // any port: connect() on UDP only picks the route
    peer.sin_addr.s_addr = destination;
    sockaddr_in own{};
    socklen_t length = sizeof own;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) == 0) {
      source.address = own.sin_addr.s_addr;
    }
    ::close(fd);
  }
  for (const InterfaceAddress& local : InterfaceAddresses()) {
    if (local.address == source.address && source.address != 0) return local;
  }
  return source;
}

}  // namespace vireo
