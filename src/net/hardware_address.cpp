#include "net/hardware_address.h"

#include <cstdio>

namespace vireo {

std::optional<HardwareAddress> HardwareAddress::FromBytes(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kMaxLength) return std::nullopt;
  HardwareAddress address;
  std::copy(bytes.begin(), bytes.end(), address.bytes.begin());
  address.length = bytes.size();
  return address;
}

std::optional<HardwareAddress> HardwareAddress::Parse(const std::string& text) {
  HardwareAddress address;
  std::size_t i = 0;
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  while (i < text.size()) {
    if (address.length == kMaxLength || i + 1 >= text.size()) return std::nullopt;
    const int high = hex(text[i]);
    const int low = hex(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    address.bytes[address.length++] = static_cast<uint8_t>(high * 16 + low);
    i += 2;
    if (i == text.size()) break;
    if (text[i] != ':') return std::nullopt;
    ++i;
    if (i == text.size()) return std::nullopt;
  }
  if (address.length == 0) return std::nullopt;
  return address;
}

std::string HardwareAddress::ToString() const {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    if (i > 0) text.push_back(':');
    text.append(pair);
  }
  return text;
}

bool HardwareAddress::LocallyAdministered() const { return length == 6 && (bytes[0] & 0x02) != 0; }

std::optional<uint64_t> HardwareAddress::Eui48() const {
  if (length != 6) return std::nullopt;
  uint64_t value = 0;
  for (std::size_t i = 0; i < 6; ++i) value = value << 8 | bytes[i];
  return value;
}

}  // namespace vireo
