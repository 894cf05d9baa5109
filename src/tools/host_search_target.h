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
  // The engine takes the text whole and judges the prefix itself: an IPv6
  // address's, or a name's longer than /32 (which only an IPv6 address can
  // have); mask is then none.
  bool prefixForEngine = false;
};

// Nothing when a slash is followed by no mask: a prefix length is 0 to 32, a
// dotted mask has four decimal parts and contiguous bits; after an IPv6
// address anything goes to the engine, after a name a length up to 128.
// Whether the subnet may be swept is the engine's rule, with its codes.
std::optional<HostSearchTarget> ParseHostSearchTarget(std::string_view text);

// What the exports record as the mask of a run the engine judges itself:
// "/PREFIX" as typed, or "none" for an IPv6 address typed without one (a
// group, or a range the engine refuses); nullopt for every other target.
std::optional<std::string> EngineMaskText(std::string_view text);

}  // namespace vireo
