#include "net/internet_checksum.h"

namespace vireo {

uint16_t InternetChecksum(const uint8_t* bytes, std::size_t length) {
  // 64 bits so that no length can overflow the accumulator.
  uint64_t sum = 0;
  std::size_t i = 0;
  for (; i + 1 < length; i += 2) {
    sum += static_cast<uint32_t>(bytes[i]) << 8 | bytes[i + 1];
  }
  if (i < length) sum += static_cast<uint32_t>(bytes[i]) << 8;
  // Folding can itself carry into bit 16, so fold until nothing is left.
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum & 0xFFFF);
}

}  // namespace vireo
