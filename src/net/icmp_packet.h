#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The two ICMP messages the program originates. The kernel adds the IPv4
// header; these are the ICMP bytes only, checksum filled in.
namespace vireo {

inline constexpr uint8_t kIcmpEchoReply = 0;
inline constexpr uint8_t kIcmpDestinationUnreachable = 3;
inline constexpr uint8_t kIcmpSourceQuench = 4;
inline constexpr uint8_t kIcmpRedirect = 5;
inline constexpr uint8_t kIcmpEchoRequest = 8;
inline constexpr uint8_t kIcmpTimeExceeded = 11;
inline constexpr uint8_t kIcmpParameterProblem = 12;
inline constexpr uint8_t kIcmpMaskRequest = 17;
inline constexpr uint8_t kIcmpMaskReply = 18;
// Destination unreachable code of a datagram no one listens for.
inline constexpr uint8_t kIcmpPortUnreachableCode = 3;

// IPv4 protocol numbers: of a received datagram, of the datagram an ICMP error
// quotes, and of the probe that decided a route trace hop.
inline constexpr uint8_t kProtocolIcmp = 1;
inline constexpr uint8_t kProtocolUdp = 17;
// The largest TTL an IPv4 datagram carries: what a probe gets that must reach
// its target whatever the distance.
inline constexpr int kMaxTtl = 255;

// Largest echo payload the send buffer holds.
inline constexpr std::size_t kMaxEchoPayload = 10240;

// Echo request of 8 + payloadLength bytes; the payload is all zero bytes.
std::vector<uint8_t> BuildEchoRequest(uint16_t identifier, uint16_t sequence,
                                      std::size_t payloadLength);

// Address mask request, exactly 12 bytes, mask field 0.
std::vector<uint8_t> BuildMaskRequest(uint16_t identifier, uint16_t sequence);

// Fixed header length a message of this type must at least have; 0 for types
// without one, whose length test then always passes.
std::size_t IcmpHeaderLength(int type);

}  // namespace vireo
