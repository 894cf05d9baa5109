#include "net/ipv4_address.h"

#include <arpa/inet.h>

#include <cstdio>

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
  const std::string terminated(text);
  return inet_addr(terminated.c_str());
}

std::string FormatDottedAddress(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", AddressOctet(address, 0),
                AddressOctet(address, 1), AddressOctet(address, 2),
                AddressOctet(address, 3));
  return text;
}

}  // namespace vireo
