#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "net/ip_address.h"
#include "workers/lookup_records.h"

// Which family's address a host name stands for in a run. A typed literal
// is never looked up, so it keeps its own family whatever the choice.
namespace vireo {

enum class AddressFamilyChoice {
  kIPv4First = 0,  // an IPv4 address when the name has one, else IPv6
  kIPv6First = 1,
  kIPv4Only = 2,
  kIPv6Only = 3,
};

// A stored value; anything outside 0-3 reads as the default, IPv4 first.
AddressFamilyChoice AddressFamilyFromSetting(int value);

// The address the choice takes from a forward lookup's record: the first of
// the family it prefers or allows; nullopt when the record has none of them.
std::optional<IpAddress> PickAddress(const HostEntry& entry, AddressFamilyChoice choice);

// A chosen local address fixes the family: a name then resolves in that
// family alone. Without one (unspecified) the stored choice holds.
AddressFamilyChoice FamilyForSource(AddressFamilyChoice stored, const IpAddress& source);
// 0, or 10047 when a chosen local address cannot reach the target's family.
int32_t CheckSourceFamily(const IpAddress& source, const IpAddress& target);
// What the probe sockets bind to: the chosen address, else the target
// family's any-address.
IpAddress BindAddressFor(const IpAddress& source, const IpAddress& target);

}  // namespace vireo
