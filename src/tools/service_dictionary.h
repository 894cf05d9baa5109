#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The RFC 1700 service dictionary ("RFCDIC" 151): lines of name TAB key TAB
// description ending in CR LF, up to the first empty line. The key is the
// port in decimal, "/", and "tcp" or "udp".
namespace vireo {

// Field limits of a dictionary line; longer fields are cut.
inline constexpr std::size_t kServiceNameLimit = 31;
inline constexpr std::size_t kServiceKeyLimit = 31;
inline constexpr std::size_t kServiceDescriptionLimit = 255;

struct ServiceDictionaryEntry {
  std::string_view name;         // first field
  std::string_view description;  // third field, empty when the line has none
};

// The compiled-in dictionary text, or nothing when the resource is missing.
std::optional<std::string_view> ServiceDictionaryText();

// "%d/%s": 21/tcp, 53/udp.
std::string ServiceKey(uint16_t port, bool tcp);

// Scans the lines in place up to the first empty line and returns the first
// whose key field equals key byte for byte.
std::optional<ServiceDictionaryEntry> FindServiceEntry(std::string_view dictionary,
                                                       std::string_view key);

}  // namespace vireo
