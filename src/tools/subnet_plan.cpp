#include "tools/subnet_plan.h"

#include <vector>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "net/ipv4_address.h"
#include "net/result_code.h"

namespace vireo {

uint32_t HostAddressCount(uint32_t mask) { return ~ntohl(mask) - 1u; }

namespace {

bool WithinSweepLimit(int prefix) { return prefix >= kShortestPrefix && prefix <= kLongestPrefix; }

}  // namespace

uint32_t TypedPrefixMask(int prefix) {
  return WithinSweepLimit(prefix) ? PrefixMask(prefix) : kInvalidAddress;
}

SubnetPlan PlanSubnet(uint32_t target, SubnetRequest request, const MaskQuery& queryMask,
                      const LocalNetworkLookup& localNetwork) {
  SubnetPlan plan;
  plan.result = CheckProbeTarget(target);
  if (plan.result != 0) return plan;
  uint32_t mask = request.mask;
  if (request.typedPrefix) {
    plan.source = MaskSource::kPrefix;
  } else if (mask == 0) {
    plan.source = MaskSource::kQuery;
    plan.result = queryMask(target, &mask);
    // Most systems ignore mask requests, and without the right to send one
    // the question cannot even be asked; a network of our own still knows.
    if ((plan.result == kMaskUnavailable || plan.result == kWsaAccessDenied) && localNetwork) {
      const std::optional<LocalNetwork> local = localNetwork(target);
      if (local && WithinSweepLimit(MaskPrefixLength(local->mask))) {
        plan.result = 0;
        plan.source = MaskSource::kInterface;
        plan.interfaceName = local->interfaceName;
        mask = local->mask;
      }
    }
    if (plan.result != 0) return plan;
  }
  plan.mask = mask;
  plan.probeTotal = HostAddressCount(mask);
  const bool classless = plan.source == MaskSource::kPrefix || plan.source == MaskSource::kInterface;
  if (plan.probeTotal > kMaxHostAddresses) {
    plan.result = kSubnetTooLarge;
  } else if (!classless && AddressClass(target) == 2 && plan.probeTotal > kMaxClassCHostAddresses) {
    plan.result = kMaskDoesNotFitClass;
  }
  return plan;
}

std::optional<LocalNetwork> NetworkHolding(uint32_t target, uint32_t interfaceAddress,
                                           std::span<const InterfaceNetwork> networks) {
  std::optional<LocalNetwork> best;
  for (const InterfaceNetwork& network : networks) {
    if (interfaceAddress != 0 && network.address != interfaceAddress) continue;
    if ((network.address & network.mask) != (target & network.mask)) continue;
    if (!best || ntohl(network.mask) > ntohl(best->mask)) best = LocalNetwork{network.mask, network.name};
  }
  return best;
}

std::optional<LocalNetwork> LocalNetworkOf(uint32_t target, uint32_t interfaceAddress) {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return std::nullopt;
  std::vector<InterfaceNetwork> networks;
  for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_netmask == nullptr ||
        entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0) {
      continue;
    }
    networks.push_back({reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr,
                        reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr,
                        entry->ifa_name});
  }
  freeifaddrs(interfaces);
  return NetworkHolding(target, interfaceAddress, networks);
}

uint32_t SubnetDestination(uint32_t target, uint32_t mask, uint32_t k) {
  return htonl(ntohl(target & mask) | (k + 1u));
}

}  // namespace vireo
