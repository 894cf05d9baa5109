#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/hardware_address.h"
#include "net/ip_address.h"
#include "net/link_table.h"

// What the host search and the connection test learn of a host on one of
// this machine's links from the kernel: its hardware address from the
// neighbour table, whether it answered address resolution, and the maker the
// IEEE registries name for the address. Used by one thread.
namespace vireo {

class LinkHosts {
 public:
  // Whether the host is reached without a gateway: a neighbour on a
  // directly connected network, or one of this machine's own addresses.
  bool OnLink(const IpAddress& host);
  // The host's hardware address (this machine's own for its own address);
  // nullopt off the link or while the kernel has none.
  std::optional<HardwareAddress> HardwareAddressOf(const IpAddress& host);
  // The hardware address of a neighbour that answered the kernel's ARP or
  // neighbour solicitation within the last `ms` milliseconds (or is
  // reachable now): it is present even if it ignores the echo.
  std::optional<HardwareAddress> AnsweredWithin(const IpAddress& host, uint32_t ms);
  // Whether the kernel is still resolving the neighbour or checking its
  // entry again, so that its answer is yet to come.
  bool Verifying(const IpAddress& host);

 private:
  std::optional<LinkRoute> Route(const IpAddress& host);

  LinkTable table_;
};

// The maker column's text: the registry's name, the mark of a locally
// administered address, or empty when no block holds the address.
std::string MakerText(const HardwareAddress& address);

}  // namespace vireo
