#pragma once

#include <cstddef>
#include <cstdint>

namespace vireo {

// RFC 1071 checksum: the one's complement of the folded sum of the data read
// as big-endian 16-bit words (an odd last byte is the high half of a final
// word). A message whose stored checksum is right gives 0.
uint16_t InternetChecksum(const uint8_t* bytes, std::size_t length);

// Whether the data, checksum field included, folds to 0xFFFF.
inline bool ChecksumVerifies(const uint8_t* bytes, std::size_t length) {
  return InternetChecksum(bytes, length) == 0;
}

}  // namespace vireo
