#include "tools/ipv6_range.h"

#include <charconv>

#include "net/ipv4_address.h"
#include "net/result_code.h"

namespace vireo {
namespace {

// ff02::/16: a group of the link, reached through one interface.
bool IsLinkLocalGroup(const IpAddress& address) {
  return address.IsMulticast() && address.IsLinkLocal();
}

// The address with its last `hostBits` bits set to zero.
IpAddress::Bytes16 Network(IpAddress::Bytes16 bytes, int hostBits) {
  for (int i = 15; i >= 0 && hostBits > 0; --i, hostBits -= 8) {
    bytes[static_cast<std::size_t>(i)] &= hostBits >= 8 ? 0 : static_cast<uint8_t>(0xFF << hostBits);
  }
  return bytes;
}

}  // namespace

int ParseIPv6Prefix(std::string_view text) {
  int value = -1;
  if (text.empty() || text.size() > 3 || text[0] < '0' || text[0] > '9') return -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 128) return -1;
  return value;
}

IPv6Range PlanIPv6Range(const IpAddress& target, std::optional<int> prefix,
                        uint32_t groupInterface) {
  IPv6Range range;
  if (IsLinkLocalGroup(target) && !prefix) {
    const uint32_t interface = target.scopeId() != 0 ? target.scopeId() : groupInterface;
    if (interface == 0) {
      range.result = kNoInterfaceForGroup;
      return range;
    }
    range.group = true;
    range.first = IpAddress::FromIPv6(target.ipv6(), interface);
    range.probeTotal = kGroupEchoCount;
    return range;
  }
  range.result = CheckProbeTarget(target);
  if (range.result != 0) return range;
  if (!prefix) {
    range.result = kIPv6PrefixMissing;
    return range;
  }
  if (*prefix < kShortestIPv6Prefix) {
    range.result = kIPv6RangeTooLarge;
    return range;
  }
  const int hostBits = 128 - *prefix;
  range.first = IpAddress::FromIPv6(Network(target.ipv6(), hostBits), target.scopeId());
  range.probeTotal = 1u << hostBits;
  return range;
}

IpAddress IPv6RangeDestination(const IPv6Range& range, uint32_t k) {
  if (range.group) return range.first;
  IpAddress::Bytes16 bytes = range.first.ipv6();
  // At most 8 host bits: the sum stays within the last byte.
  bytes[15] = static_cast<uint8_t>(bytes[15] + k);
  return IpAddress::FromIPv6(bytes, range.first.scopeId());
}

}  // namespace vireo
