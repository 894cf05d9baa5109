#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "net/ipv4_address.h"
#include "net/result_code.h"

// The rules by which the host search turns a target and a subnet mask into
// the list of addresses it probes. Addresses and masks are network order.
namespace vireo {

// Largest subnet swept: a /22 without its network and broadcast addresses.
inline constexpr uint32_t kMaxHostAddresses = 1022;
inline constexpr uint32_t kMaxClassCHostAddresses = 254;

// Prefix lengths a sweep takes, as in the mask list: /22 (1022 hosts) to /30.
inline constexpr int kShortestPrefix = 22;
inline constexpr int kLongestPrefix = 30;

// Asks the network for the target's mask; 0 and *mask, or the failure code.
using MaskQuery = std::function<int32_t(uint32_t target, uint32_t* mask)>;

// The network of one of this host's own interfaces.
struct LocalNetwork {
  uint32_t mask = 0;
  std::string interfaceName;
};
// The most specific network of this host's interfaces that holds the target.
using LocalNetworkLookup = std::function<std::optional<LocalNetwork>(uint32_t target)>;

enum class MaskSource {
  kChosen,     // the mask list
  kPrefix,     // typed with the target, "ADDRESS/PREFIX"
  kQuery,      // the target's address mask reply
  kInterface,  // the network of this host's interface that holds the target
};

struct SubnetPlan {
  int32_t result = 0;      // 0, or the code that ends the run
  uint32_t mask = 0;       // the mask used (the queried one when given as 0)
  uint32_t probeTotal = 0; // host addresses of the subnet, valid when result 0
  MaskSource source = MaskSource::kChosen;
  std::string interfaceName;  // with MaskSource::kInterface
};

// What the run was given: a mask (0 = obtain it) and whether it was typed as
// a prefix, which holds whatever the target's class.
struct SubnetRequest {
  uint32_t mask = 0;
  bool typedPrefix = false;
};

// The host search's checks in their fixed order: target (4098, 4101), mask
// query when the mask is 0, subnet size (4100), class C fit (4102). The
// query runs only when the target passed. When the query gets no answer
// (4099) or may not be sent at all (10013), the network of this host's
// interface that holds the target gives the mask if its prefix is within
// the sweep's limit; like a typed prefix, it holds whatever the class.
SubnetPlan PlanSubnet(uint32_t target, SubnetRequest request, const MaskQuery& queryMask,
                      const LocalNetworkLookup& localNetwork = {});

// The mask of a typed prefix; kInvalidAddress (refused with 4100) outside
// the sweep's limit or when the prefix is no number.
uint32_t TypedPrefixMask(int prefix);

// One IPv4 address of an interface that is up, with its mask.
struct InterfaceNetwork {
  uint32_t address = 0;
  uint32_t mask = 0;
  std::string name;
};

// Of these networks, the one holding the target with the longest prefix;
// only the network of `interfaceAddress` when that is not 0, so that a chosen
// address on another link gives none.
std::optional<LocalNetwork> NetworkHolding(uint32_t target, uint32_t interfaceAddress,
                                           std::span<const InterfaceNetwork> networks);

// From this host's interfaces (getifaddrs): the network holding the target
// with the longest prefix, among the interfaces that are up; only the
// interface with address `interfaceAddress` when that is not 0.
std::optional<LocalNetwork> LocalNetworkOf(uint32_t target, uint32_t interfaceAddress);

// ~mask - 1 in host order, as 32-bit unsigned: the subnet's host addresses
// without the all-zeros and all-ones host part. A /32 wraps to 0xFFFFFFFF.
uint32_t HostAddressCount(uint32_t mask);

// Destination of probe k (0-based): network address + k + 1.
uint32_t SubnetDestination(uint32_t target, uint32_t mask, uint32_t k);

}  // namespace vireo
