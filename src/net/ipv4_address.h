#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/result_code.h"

// IPv4 addresses are uint32_t in network order throughout: the first octet
// is the first byte in memory.
namespace vireo {

class IpAddress;

inline constexpr uint32_t kInvalidAddress = 0xFFFFFFFF;

// Classful category from the first octet: 0 A, 1 B, 2 C, 3 D (multicast),
// 4 E, 5 beyond E. The tools take targets of 0 to 2 only.
int AddressClass(uint32_t address);

// 0, 4098 (0.0.0.0 or 255.255.255.255) or 4101 (not class A to C): how
// every probing tool checks its target.
int32_t CheckProbeTarget(uint32_t target);

// "%3d.%3d.%3d.%3d", always 15 characters; the text order of padded
// addresses is their address order.
std::string FormatPaddedAddress(uint32_t address);

// CheckProbeTarget for a target of either family. IPv6: 4098 for the
// unspecified address, a multicast address, or a link-local one without the
// interface it is on.
int32_t CheckProbeTarget(const IpAddress& target);

// The address column's text of either family: an IPv4 address padded as
// above, an IPv6 address in its canonical text (longer than 15 characters
// where it needs to be).
std::string FormatPaddedAddress(const IpAddress& address);

// A 15-character text with its spaces removed; any other text unchanged.
std::string UnpadAddress(std::string_view text);

// Dotted text to an address as inet_addr reads it (the shorter numeric forms
// such as "10.1" and hex or octal parts included); kInvalidAddress for text
// that is no address, which 255.255.255.255 also gives.
uint32_t ParseDottedAddress(std::string_view text);

// A target typed as "ADDRESS/PREFIX", split at its first '/': the text before
// it, and the prefix length, or -1 when what follows is not a decimal number
// from 0 to 32. nullopt for text without '/'.
struct SlashForm {
  std::string host;
  int prefix = -1;
};
std::optional<SlashForm> SplitSlashForm(std::string_view text);

// The mask of a prefix length from 0 to 32, network order.
uint32_t PrefixMask(int prefix);
// The length of a contiguous mask; -1 for any other.
int MaskPrefixLength(uint32_t mask);

// "a.b.c.d" without padding.
std::string FormatDottedAddress(uint32_t address);

// The four octets in wire order.
inline uint8_t AddressOctet(uint32_t address, int index) {
  return reinterpret_cast<const uint8_t*>(&address)[index];
}

}  // namespace vireo
