#include "tools/link_host.h"

#include "net/local_interfaces.h"
#include "net/vendor_registry.h"
#include "tools/ping_row_format.h"

namespace vireo {

std::optional<LinkRoute> LinkHosts::Route(const IpAddress& host) {
  if (host.IsUnspecified() || host.IsMulticast() || host.IsLoopback()) return std::nullopt;
  std::optional<LinkRoute> route = table_.RouteTo(host);
  if (!route || (!route->onLink && !route->local)) return std::nullopt;
  return route;
}

bool LinkHosts::OnLink(const IpAddress& host) { return Route(host).has_value(); }

std::optional<HardwareAddress> LinkHosts::HardwareAddressOf(const IpAddress& host) {
  const std::optional<LinkRoute> route = Route(host);
  if (!route) return std::nullopt;
  if (route->local) {
    // The kernel routes its own addresses through the loopback device; the
    // address is the one of the interface that holds it.
    const std::optional<InterfaceAddress> own = InterfaceHolding(host);
    if (!own || own->loopback || own->index == 0) return std::nullopt;
    return table_.InterfaceHardwareAddress(own->index);
  }
  const std::optional<NeighbourEntry> entry = table_.Neighbour(host, route->interfaceIndex);
  if (!entry || !entry->Resolved()) return std::nullopt;
  return entry->hardwareAddress;
}

std::optional<HardwareAddress> LinkHosts::AnsweredWithin(const IpAddress& host, uint32_t ms) {
  const std::optional<LinkRoute> route = Route(host);
  if (!route || route->local) return std::nullopt;
  const std::optional<NeighbourEntry> entry = table_.Neighbour(host, route->interfaceIndex);
  if (!entry || !entry->AnsweredWithin(ms)) return std::nullopt;
  return entry->hardwareAddress;
}

bool LinkHosts::Verifying(const IpAddress& host) {
  const std::optional<LinkRoute> route = Route(host);
  if (!route || route->local) return false;
  const std::optional<NeighbourEntry> entry = table_.Neighbour(host, route->interfaceIndex);
  return entry && entry->Verifying();
}

std::string MakerText(const HardwareAddress& address) {
  if (address.LocallyAdministered()) return kLocallyAdministeredText;
  return SystemVendorRegistry().Find(address).value_or(std::string());
}

}  // namespace vireo
