#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "net/ip_address.h"

// What a host search does with an IPv6 target: sweep a small range
// ("2001:db8::/120") one address after the other, or send echoes to a
// link-local multicast group ("ff02::1%eth0") and list whoever answers.
namespace vireo {

// Longest range swept: 256 addresses, as many as an IPv4 /24 holds; a /64
// at 100 ms an address would take 58 billion years.
inline constexpr int kShortestIPv6Prefix = 120;

// Echoes to a multicast group, a second apart as ping sends them, so that a
// host that missed one answers the next.
inline constexpr int32_t kGroupEchoCount = 3;
inline constexpr int32_t kGroupEchoIntervalMs = 1000;

struct IPv6Range {
  int32_t result = 0;       // 0, or the code that ends the run
  bool group = false;       // a multicast group: answers are gathered, not swept
  IpAddress first;          // the first address probed, or the group with its interface
  uint32_t probeTotal = 0;  // addresses of the range; for a group, its echoes
};

// target: an IPv6 address (scoped or not); prefix: the length typed after
// '/', -1 when what followed was no number from 0 to 128, nullopt when no
// '/' was typed; groupInterface: interface index for a group typed without
// its zone, 0 for none.
//
// Checks in order: a link-local multicast group without a prefix is the
// group run (its zone, else groupInterface; none gives
// kNoInterfaceForGroup); any other target as CheckProbeTarget judges it
// (4098); no prefix gives kIPv6PrefixMissing; a prefix that is no number or
// shorter than /120 gives kIPv6RangeTooLarge. Every address of the range is
// probed, its first (all-zeros) one included: IPv6 has no broadcast, and
// the all-zeros address is only a router's anycast where the range starts
// the link's own prefix.
IPv6Range PlanIPv6Range(const IpAddress& target, std::optional<int> prefix,
                        uint32_t groupInterface = 0);

// Destination of probe k (0-based): the range's first address + k, with the
// target's zone; the group itself for a group run.
IpAddress IPv6RangeDestination(const IPv6Range& range, uint32_t k);

// The length typed after the slash of "ADDRESS/PREFIX": a decimal number
// from 0 to 128, -1 for anything else.
int ParseIPv6Prefix(std::string_view text);

}  // namespace vireo
