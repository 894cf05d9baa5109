#include "net/ipv4_address.h"

#include <arpa/inet.h>

#include <bit>
#include <charconv>
#include <cstdio>

#include "net/ip_address.h"

namespace vireo {

int AddressClass(uint32_t address) {
  const uint8_t first = AddressOctet(address, 0);
  if ((first & 0x80) == 0) return 0;
  if ((first & 0xC0) == 0x80) return 1;
  if ((first & 0xE0) == 0xC0) return 2;
  if ((first & 0xF0) == 0xE0) return 3;
  if ((first & 0xF8) == 0xF0) return 4;
  return 5;
}

int32_t CheckProbeTarget(uint32_t target) {
  if (target == 0 || target == kInvalidAddress) return kUnknownAddress;
  if (AddressClass(target) > 2) return kNotClassAToC;
  return 0;
}

std::string FormatPaddedAddress(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d.%3d.%3d.%3d", AddressOctet(address, 0),
                AddressOctet(address, 1), AddressOctet(address, 2),
                AddressOctet(address, 3));
  return text;
}

int32_t CheckProbeTarget(const IpAddress& target) {
  if (target.IsIPv4()) return CheckProbeTarget(target.ipv4());
  if (target.IsUnspecified() || target.IsMulticast() ||
      (target.IsLinkLocal() && target.scopeId() == 0)) {
    return kUnknownAddress;
  }
  return 0;
}

std::string FormatPaddedAddress(const IpAddress& address) {
  return address.IsIPv4() ? FormatPaddedAddress(address.ipv4()) : address.ToString();
}

std::string UnpadAddress(std::string_view text) {
  if (text.size() != 15) return std::string(text);
  std::string plain;
  for (const char c : text) {
    if (c != ' ') plain.push_back(c);
  }
  return plain;
}

uint32_t ParseDottedAddress(std::string_view text) {
  // inet_addr needs a terminated string; an embedded NUL would cut the text
  // short and let trailing garbage pass.
  if (text.find('\0') != std::string_view::npos) return kInvalidAddress;
  // inet_aton stops at a blank and takes "198.18.0.1 198.18.0.2" as its
  // first address; ping refuses such text, and so does this.
  for (const char c : text) {
    if (c == ' ' || (c >= '\t' && c <= '\r')) return kInvalidAddress;
  }
  const std::string terminated(text);
  return inet_addr(terminated.c_str());
}

std::optional<SlashForm> SplitSlashForm(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  SlashForm form{std::string(text.substr(0, slash))};
  const std::string_view digits = text.substr(slash + 1);
  int prefix = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
  // from_chars takes neither a sign nor blanks; at most two digits keeps
  // "/024" out as well as an overflow.
  if (error == std::errc() && end == digits.data() + digits.size() && digits.size() <= 2 &&
      prefix <= 32) {
    form.prefix = prefix;
  }
  return form;
}

uint32_t PrefixMask(int prefix) {
  if (prefix <= 0) return 0;
  return htonl(prefix >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> prefix));
}

int MaskPrefixLength(uint32_t mask) {
  const uint32_t host = ntohl(mask);
  const int length = std::popcount(host);
  return PrefixMask(length) == mask ? length : -1;
}

std::string FormatDottedAddress(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", AddressOctet(address, 0),
                AddressOctet(address, 1), AddressOctet(address, 2),
                AddressOctet(address, 3));
  return text;
}

}  // namespace vireo
