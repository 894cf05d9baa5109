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
  // IPv4 first, so that those who take the first address of an interface
  // keep the IPv4 one.
  for (const int family : {AF_INET, AF_INET6}) {
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
      if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != family) continue;
      if ((entry->ifa_flags & IFF_UP) == 0) continue;
      const socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
      const std::optional<IpAddress> address = IpAddress::FromSockaddr(entry->ifa_addr, length);
      if (!address) continue;
      addresses.push_back({*address, entry->ifa_name, if_nametoindex(entry->ifa_name),
                           (entry->ifa_flags & IFF_LOOPBACK) != 0});
    }
  }
  freeifaddrs(list);
  return addresses;
}

std::optional<InterfaceAddress> InterfaceHolding(const IpAddress& address) {
  if (address.IsUnspecified()) return std::nullopt;
  for (const InterfaceAddress& local : InterfaceAddresses()) {
    if (local.address == address) return local;
    if (address.IsIPv6() && address.scopeId() == 0 && local.address.IsIPv6() &&
        local.address.ipv6() == address.ipv6()) {
      return local;
    }
  }
  return std::nullopt;
}

namespace {

// The address the routing table sends from towards `destination`.
IpAddress RouteSource(const IpAddress& destination) {
  const int fd = ::socket(destination.SocketFamily(), SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return IpAddress::FromIPv4(0);
  // Any port: connect() on UDP only picks the route.
  const SocketAddress peer = destination.ToSockaddr(9);
  SocketAddress own;
  own.length = sizeof own.storage;
  std::optional<IpAddress> source;
  if (::connect(fd, peer.get(), peer.length) == 0 &&
      ::getsockname(fd, own.get(), &own.length) == 0) {
    source = IpAddress::FromSockaddr(own.get(), own.length);
  }
  ::close(fd);
  return source.value_or(IpAddress::FromIPv4(0));
}

}  // namespace

InterfaceAddress SourceFor(const IpAddress& destination, const IpAddress& chosen) {
  InterfaceAddress source;
  // A choice of the other family only named the link (a group's interface).
  const bool useChosen = !chosen.IsUnspecified() &&
                         (destination.IsUnspecified() || chosen.family() == destination.family());
  source.address = useChosen ? chosen : RouteSource(destination);
  if (source.address.IsUnspecified()) {
    source.address = IpAddress::FromIPv4(0);
    return source;
  }
  return InterfaceHolding(source.address).value_or(source);
}

}  // namespace vireo
