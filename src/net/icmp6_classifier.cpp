#include "net/icmp6_classifier.h"

#include "net/icmp_packet.h"

namespace vireo {
namespace {

constexpr std::size_t kIpv6HeaderLength = 40;
constexpr uint8_t kNextHeaderUdp = 17;
constexpr uint8_t kNextHeaderIcmp6 = 58;

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

bool IsError(uint8_t type) {
  return type == kIcmp6DestinationUnreachable || type == kIcmp6PacketTooBig ||
         type == kIcmp6TimeExceeded || type == kIcmp6ParameterProblem;
}

}  // namespace

std::optional<IcmpTypeCode> Icmp6AsIcmp(uint8_t type, uint8_t code) {
  switch (type) {
    case kIcmp6EchoReply: return IcmpTypeCode{kIcmpEchoReply, 0};
    case kIcmp6TimeExceeded:
      return IcmpTypeCode{kIcmpTimeExceeded, static_cast<uint8_t>(code == 0 ? 0 : 1)};
    case kIcmp6PacketTooBig: return IcmpTypeCode{kIcmpDestinationUnreachable, 4};
    case kIcmp6ParameterProblem: return IcmpTypeCode{kIcmpParameterProblem, 0};
    case kIcmp6DestinationUnreachable:
      switch (code) {
        case 0:  // no route
        case 2:  // beyond the scope of the source address
          return IcmpTypeCode{kIcmpDestinationUnreachable, 0};
        case 4: return IcmpTypeCode{kIcmpDestinationUnreachable, kIcmpPortUnreachableCode};
        case 1:  // administratively prohibited
        case 5:  // source address failed policy
        case 6:  // reject route
          return IcmpTypeCode{kIcmpDestinationUnreachable, 13};
        default:  // address unreachable and anything newer
          return IcmpTypeCode{kIcmpDestinationUnreachable, 1};
      }
    default: return std::nullopt;
  }
}

std::vector<uint8_t> BuildEcho6Request(uint16_t identifier, uint16_t sequence,
                                       std::size_t payloadLength) {
  std::vector<uint8_t> message(8 + payloadLength, 0);
  message[0] = kIcmp6EchoRequest;
  message[4] = static_cast<uint8_t>(identifier >> 8);
  message[5] = static_cast<uint8_t>(identifier);
  message[6] = static_cast<uint8_t>(sequence >> 8);
  message[7] = static_cast<uint8_t>(sequence);
  return message;
}

std::optional<ProbeReply> ClassifyIcmp6Message(const uint8_t* bytes, std::size_t length,
                                               const IpAddress& source, int hopLimit,
                                               uint16_t ownIdentifier, ClassifyMode mode) {
  if (bytes == nullptr || length < 8 || mode == ClassifyMode::kMask) return std::nullopt;
  const uint8_t type = bytes[0];
  const std::optional<IcmpTypeCode> meaning = Icmp6AsIcmp(type, bytes[1]);
  if (!meaning) return std::nullopt;
  ProbeReply reply;
  reply.responder = source;
  reply.type = meaning->type;
  reply.code = meaning->code;
  reply.ttl = static_cast<uint8_t>(hopLimit < 0 ? 0 : hopLimit);

  if (type == kIcmp6EchoReply) {
    if (mode != ClassifyMode::kEcho || Read16(bytes + 4) != ownIdentifier) return std::nullopt;
    reply.sequence = Read16(bytes + 6);
    return reply;
  }
  if (!IsError(type) || length < 8 + kIpv6HeaderLength + 8) return std::nullopt;
  // The quoted datagram: its IPv6 header, then (no extension header is ever
  // on our probes) the transport header.
  const uint8_t* quoted = bytes + 8;
  const uint8_t* transport = quoted + kIpv6HeaderLength;
  if (mode == ClassifyMode::kEcho) {
    if (quoted[6] != kNextHeaderIcmp6 || transport[0] != kIcmp6EchoRequest ||
        Read16(transport + 4) != ownIdentifier) {
      return std::nullopt;
    }
    reply.sequence = Read16(transport + 6);
    reply.extra = quoted[7];
    return reply;
  }
  if (quoted[6] != kNextHeaderUdp) return std::nullopt;
  reply.sequence = Read16(transport);
  reply.extra = Read16(transport + 2);
  return reply;
}

}  // namespace vireo
