#include "workers/address_family.h"

#include "net/result_code.h"

namespace vireo {

AddressFamilyChoice AddressFamilyFromSetting(int value) {
  if (value < 0 || value > 3) return AddressFamilyChoice::kIPv4First;
  return static_cast<AddressFamilyChoice>(value);
}

std::optional<IpAddress> PickAddress(const HostEntry& entry, AddressFamilyChoice choice) {
  std::optional<IpAddress> ipv4;
  if (entry.addressLength == 4 && !entry.addresses.empty()) {
    ipv4 = IpAddress::FromIPv4(entry.addresses.front());
  }
  std::optional<IpAddress> ipv6;
  if (!entry.addresses6.empty()) ipv6 = entry.addresses6.front();
  switch (choice) {
    case AddressFamilyChoice::kIPv4First: return ipv4 ? ipv4 : ipv6;
    case AddressFamilyChoice::kIPv6First: return ipv6 ? ipv6 : ipv4;
    case AddressFamilyChoice::kIPv4Only: return ipv4;
    case AddressFamilyChoice::kIPv6Only: return ipv6;
  }
  return ipv4;
}

AddressFamilyChoice FamilyForSource(AddressFamilyChoice stored, const IpAddress& source) {
  if (source.IsUnspecified()) return stored;
  return source.IsIPv6() ? AddressFamilyChoice::kIPv6Only : AddressFamilyChoice::kIPv4Only;
}

int32_t CheckSourceFamily(const IpAddress& source, const IpAddress& target) {
  if (source.IsUnspecified() || source.family() == target.family()) return 0;
  return kWsaAddressFamilyNotSupported;
}

IpAddress BindAddressFor(const IpAddress& source, const IpAddress& target) {
  if (!source.IsUnspecified()) return source;
  return target.IsIPv6() ? IpAddress::FromIPv6({}) : IpAddress::FromIPv4(0);
}

}  // namespace vireo
