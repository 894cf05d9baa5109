#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A host search's target as typed with its mask: "ADDRESS/24" or
// "ADDRESS/255.255.255.0".
namespace vireo {

struct HostSearchTarget {
  std::string host;               // the part before the slash: a name or an address
  std::optional<uint32_t> mask;   // network order; none when no slash was typed
};

// Nothing when a slash is followed by no mask: a prefix length is 0 to 32, a
// dotted mask has four decimal parts and contiguous bits. Whether the subnet
// may be swept is the engine's rule, with its codes.
std::optional<HostSearchTarget> ParseHostSearchTarget(std::string_view text);

}  // namespace vireo
