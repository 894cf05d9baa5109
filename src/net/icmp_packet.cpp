#include "net/icmp_packet.h"

#include "net/internet_checksum.h"

namespace vireo {
namespace {

std::vector<uint8_t> BuildQuery(uint8_t type, uint16_t identifier,
                                uint16_t sequence, std::size_t length) {
  std::vector<uint8_t> message(length, 0);
  message[0] = type;
  message[4] = static_cast<uint8_t>(identifier >> 8);
  message[5] = static_cast<uint8_t>(identifier);
  message[6] = static_cast<uint8_t>(sequence >> 8);
  message[7] = static_cast<uint8_t>(sequence);
  const uint16_t checksum = InternetChecksum(message.data(), message.size());
  message[2] = static_cast<uint8_t>(checksum >> 8);
  message[3] = static_cast<uint8_t>(checksum);
  return message;
}

}  // namespace

std::vector<uint8_t> BuildEchoRequest(uint16_t identifier, uint16_t sequence,
                                      std::size_t payloadLength) {
  return BuildQuery(kIcmpEchoRequest, identifier, sequence, 8 + payloadLength);
}

std::vector<uint8_t> BuildMaskRequest(uint16_t identifier, uint16_t sequence) {
  return BuildQuery(kIcmpMaskRequest, identifier, sequence, 12);
}

std::size_t IcmpHeaderLength(int type) {
  switch (type) {
    case 0: case 3: case 4: case 5: case 8: case 9: case 10: case 11:
    case 12: case 15: case 16:
      return 8;
    case 13: case 14:
      return 20;
    case 17: case 18:
      return 12;
    default:
      return 0;
  }
}

}  // namespace vireo
