#include "tools/subnet_plan.h"

#include <arpa/inet.h>

#include "net/ipv4_address.h"

namespace vireo {

uint32_t HostAddressCount(uint32_t mask) { return ~ntohl(mask) - 1u; }

SubnetPlan PlanSubnet(uint32_t target, uint32_t mask, const MaskQuery& queryMask) {
  SubnetPlan plan;
  plan.result = CheckProbeTarget(target);
  if (plan.result != 0) return plan;
  if (mask == 0) {
    plan.result = queryMask(target, &mask);
    if (plan.result != 0) return plan;
  }
  plan.mask = mask;
  plan.probeTotal = HostAddressCount(mask);
  if (plan.probeTotal > kMaxHostAddresses) {
    plan.result = kSubnetTooLarge;
  } else if (AddressClass(target) == 2 && plan.probeTotal > kMaxClassCHostAddresses) {
    plan.result = kMaskDoesNotFitClass;
  }
  return plan;
}

uint32_t SubnetDestination(uint32_t target, uint32_t mask, uint32_t k) {
  return htonl(ntohl(target & mask) | (k + 1u));
}

}  // namespace vireo
