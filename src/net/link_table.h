#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "net/hardware_address.h"
#include "net/ip_address.h"

struct mnl_socket;
struct nlmsghdr;

// What the kernel knows of the hosts on this machine's links, asked over
// rtnetlink (which any user may read): the route it would take to an
// address, and its neighbour table (ARP for IPv4, neighbour discovery for
// IPv6) with each host's hardware address. Failures return nothing and leave
// the Winsock code as LastSocketError().
namespace vireo {

struct LinkRoute {
  uint32_t interfaceIndex = 0;
  bool onLink = false;  // sent straight to the host, no gateway: the host is a neighbour
  bool local = false;   // one of this machine's own addresses
};

struct NeighbourEntry {
  IpAddress address;
  uint32_t interfaceIndex = 0;
  uint16_t state = 0;  // the kernel's NUD_* bits
  std::optional<HardwareAddress> hardwareAddress;
  // Milliseconds since the host last answered a solicitation (ARP or
  // neighbour discovery) or was otherwise confirmed reachable.
  uint32_t confirmedAgeMs = 0;

  // The entry holds the host's hardware address: resolved once, whether or
  // not it has been confirmed since.
  bool Resolved() const;
  // The host answered, as the kernel saw it: reachable now, or resolved and
  // confirmed within the last `ms` milliseconds.
  bool AnsweredWithin(uint32_t ms) const;
  // The kernel is still finding out: resolving, or waiting to check again a
  // stale entry it has just sent to.
  bool Verifying() const;
};

class LinkTable {
 public:
  LinkTable();
  ~LinkTable();
  LinkTable(const LinkTable&) = delete;
  LinkTable& operator=(const LinkTable&) = delete;

  // Opens the netlink socket; false with the error code on failure.
  bool Open();
  void Close();

  // The kernel's route to `destination` (a scoped IPv6 address through its
  // interface); nullopt when there is none or the socket failed.
  std::optional<LinkRoute> RouteTo(const IpAddress& destination);
  // The neighbour entry of `address` on the interface; nullopt when the
  // kernel has none.
  std::optional<NeighbourEntry> Neighbour(const IpAddress& address, uint32_t interfaceIndex);
  // The interface's own hardware address.
  std::optional<HardwareAddress> InterfaceHardwareAddress(uint32_t interfaceIndex);

 private:
  // Sends the request in buffer_ and runs `handle` on each answer message.
  bool Ask(void* request, int (*handle)(const ::nlmsghdr*, void*), void* data);

  mnl_socket* socket_ = nullptr;
  unsigned portId_ = 0;
  uint32_t sequence_ = 0;
};

// The neighbour table's changes as the kernel announces them, for a wait in
// poll() beside other descriptors. Any user may listen.
class NeighbourWatch {
 public:
  NeighbourWatch();
  ~NeighbourWatch();
  NeighbourWatch(const NeighbourWatch&) = delete;
  NeighbourWatch& operator=(const NeighbourWatch&) = delete;

  bool Open();
  void Close();
  // Readable when changes are queued; -1 when closed.
  int Fd() const;
  // Appends every change queued, without waiting. A lost announcement (the
  // socket's buffer ran over) is not an error: callers ask the table again.
  bool TakeChanges(std::vector<NeighbourEntry>& changes);

 private:
  mnl_socket* socket_ = nullptr;
};

}  // namespace vireo
