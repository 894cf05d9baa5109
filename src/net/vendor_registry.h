#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "net/hardware_address.h"

// Makers of hardware addresses from the IEEE registries as Debian's
// ieee-data package ships them: the large (24-bit), medium (28-bit) and
// small (36-bit) blocks and the IAB list (36-bit), as CSV files of
// "Registry,Assignment,Organization Name,Organization Address".
namespace vireo {

inline constexpr const char* kVendorRegistryFolder = "/usr/share/ieee-data";
// The package that fills the folder.
inline constexpr const char* kVendorRegistryPackage = "ieee-data";

class VendorRegistry {
 public:
  // Reads oui36.csv, mam.csv, oui.csv and iab.csv from `folder`; a file that
  // is missing adds nothing, a line that is no assignment is skipped.
  static VendorRegistry Load(const std::string& folder);

  bool Empty() const;
  // The maker of a six-byte address by the longest registered prefix (36,
  // then 28, then 24 bits); nullopt when no block holds it.
  std::optional<std::string> Find(const HardwareAddress& address) const;

 private:
  void Read(const std::string& path);
  void Add(const std::string& assignment, std::string maker);

  // Index 0: 36-bit prefixes, 1: 28-bit, 2: 24-bit.
  std::unordered_map<uint64_t, std::string> blocks_[3];
};

// The system's registries, read once on first use (from any thread).
const VendorRegistry& SystemVendorRegistry();

}  // namespace vireo
