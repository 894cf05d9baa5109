#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// A link-layer (hardware) address as the neighbour table holds it. Ethernet
// and Wi-Fi give six bytes; other links may give more or fewer.
namespace vireo {

struct HardwareAddress {
  static constexpr std::size_t kMaxLength = 32;
  std::array<uint8_t, kMaxLength> bytes{};
  std::size_t length = 0;

  // nullopt for an empty or over-long address.
  static std::optional<HardwareAddress> FromBytes(std::span<const uint8_t> bytes);
  // "00:d0:ef:01:02:03": lower-case hex pairs joined by colons.
  static std::optional<HardwareAddress> Parse(const std::string& text);

  // Lower-case, colon-separated: what every row and export shows.
  std::string ToString() const;
  // An EUI-48 with its locally administered bit (the second-lowest bit of the
  // first byte) set: chosen by its owner (randomised on phones and laptops),
  // so it names no maker.
  bool LocallyAdministered() const;
  // A six-byte address as a 48-bit number, first byte highest.
  std::optional<uint64_t> Eui48() const;

  bool operator==(const HardwareAddress& other) const {
    return length == other.length && bytes == other.bytes;
  }
};

}  // namespace vireo
