#pragma once

#include <cstdint>
#include <functional>

#include "net/ipv4_address.h"

// The rules by which the host search turns a target and a subnet mask into
// the list of addresses it probes. Addresses and masks are network order.
namespace vireo {

// Result codes of the host search's checks, besides the target's own
// (CheckProbeTarget).
inline constexpr int32_t kMaskUnavailable = 4099;     // mask query unanswered
inline constexpr int32_t kSubnetTooLarge = 4100;      // more than 1022 hosts
inline constexpr int32_t kMaskDoesNotFitClass = 4102; // class C with a shorter mask

// Largest subnet swept: a /22 without its network and broadcast addresses.
inline constexpr uint32_t kMaxHostAddresses = 1022;
inline constexpr uint32_t kMaxClassCHostAddresses = 254;

// Asks the network for the target's mask; 0 and *mask, or the failure code.
using MaskQuery = std::function<int32_t(uint32_t target, uint32_t* mask)>;

struct SubnetPlan {
  int32_t result = 0;      // 0, or the code that ends the run
  uint32_t mask = 0;       // the mask used (the queried one when given as 0)
  uint32_t probeTotal = 0; // host addresses of the subnet, valid when result 0
};

// The host search's checks in their fixed order: target (4098, 4101), mask
// query when the mask is 0, subnet size (4100), class C fit (4102). The
// query runs only when the target passed.
SubnetPlan PlanSubnet(uint32_t target, uint32_t mask, const MaskQuery& queryMask);

// ~mask - 1 in host order, as 32-bit unsigned: the subnet's host addresses
// without the all-zeros and all-ones host part. A /32 wraps to 0xFFFFFFFF.
uint32_t HostAddressCount(uint32_t mask);

// Destination of probe k (0-based): network address + k + 1.
uint32_t SubnetDestination(uint32_t target, uint32_t mask, uint32_t k);

}  // namespace vireo
