#include "net/datagram_classifier.h"

#include <cstring>

#include "net/icmp_packet.h"
#include "net/internet_checksum.h"

namespace vireo {
namespace {

constexpr std::size_t kMinIpHeader = 20;

uint16_t Read16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

std::size_t HeaderLength(const uint8_t* ip) {
  return static_cast<std::size_t>(ip[0] & 0x0F) * 4;
}

// The datagram an ICMP error quotes: its IP header and as much of its
// transport header as the error carries.
struct Quote {
  uint8_t protocol;
  uint8_t ttl;
  const uint8_t* transport;
  std::size_t transportLength;
};

std::optional<Quote> ReadQuote(const uint8_t* icmp, std::size_t icmpLength) {
  if (icmpLength < 8 + kMinIpHeader) return std::nullopt;
  const uint8_t* ip = icmp + 8;
  const std::size_t available = icmpLength - 8;
  const std::size_t headerLength = HeaderLength(ip);
  // A header shorter than 20 bytes is no IPv4 header; its fields would be
  // read from the transport data.
  if (headerLength < kMinIpHeader || headerLength > available) {
    return std::nullopt;
  }
  return Quote{ip[9], ip[8], ip + headerLength, available - headerLength};
}

bool IsError(uint8_t type) {
  return type == kIcmpDestinationUnreachable || type == kIcmpTimeExceeded ||
         type == kIcmpParameterProblem;
}

}  // namespace

std::optional<ProbeReply> ClassifyDatagram(const uint8_t* bytes,
                                           std::size_t receivedLength,
                                           uint32_t sourceAddress,
                                           uint16_t ownIdentifier,
                                           ClassifyMode mode) {
  if (bytes == nullptr || receivedLength < kMinIpHeader) return std::nullopt;
  const std::size_t headerLength = HeaderLength(bytes);
  if (headerLength < kMinIpHeader) return std::nullopt;

  // 1. Exactly the datagram the header announces, no more, no less.
  const std::size_t totalLength = Read16(bytes + 2);
  if (receivedLength != totalLength) return std::nullopt;
  // 2. IP header checksum.
  if (headerLength > receivedLength ||
      !ChecksumVerifies(bytes, headerLength)) {
    return std::nullopt;
  }
  // 3. ICMP only.
  if (bytes[9] != kProtocolIcmp) return std::nullopt;
  // 4. Room for the ICMP type, code, checksum and four more bytes.
  if (totalLength - headerLength < 8) return std::nullopt;
  const uint8_t* icmp = bytes + headerLength;
  const std::size_t icmpLength = totalLength - headerLength;
  // 5. ICMP checksum over the whole message.
  if (!ChecksumVerifies(icmp, icmpLength)) return std::nullopt;
  // 6. The type's fixed header is complete.
  const uint8_t type = icmp[0];
  if (icmpLength < IcmpHeaderLength(type)) return std::nullopt;

  // 7. The mode's own rule.
  ProbeReply reply;
  reply.responder = sourceAddress;
  reply.type = type;
  reply.code = icmp[1];
  reply.ttl = bytes[8];

  switch (mode) {
    case ClassifyMode::kEcho: {
      if (type == kIcmpEchoReply) {
        if (Read16(icmp + 4) != ownIdentifier) return std::nullopt;
        reply.sequence = Read16(icmp + 6);
        return reply;
      }
      if (!IsError(type)) return std::nullopt;
      const auto quote = ReadQuote(icmp, icmpLength);
      if (!quote || quote->protocol != kProtocolIcmp ||
          quote->transportLength < 8 ||
          quote->transport[0] != kIcmpEchoRequest ||
          Read16(quote->transport + 4) != ownIdentifier) {
        return std::nullopt;
      }
      reply.sequence = Read16(quote->transport + 6);
      reply.extra = quote->ttl;
      return reply;
    }
    case ClassifyMode::kMask: {
      if (type != kIcmpMaskReply || Read16(icmp + 4) != ownIdentifier) {
        return std::nullopt;
      }
      reply.sequence = Read16(icmp + 6);
      // The mask stays in network order, as every address does.
      std::memcpy(&reply.extra, icmp + 8, sizeof reply.extra);
      return reply;
    }
    case ClassifyMode::kUdpError: {
      if (!IsError(type)) return std::nullopt;
      const auto quote = ReadQuote(icmp, icmpLength);
      if (!quote || quote->protocol != kProtocolUdp ||
          quote->transportLength < 4) {
        return std::nullopt;
      }
      reply.sequence = Read16(quote->transport);
      reply.extra = Read16(quote->transport + 2);
      return reply;
    }
  }
  return std::nullopt;
}

}  // namespace vireo
