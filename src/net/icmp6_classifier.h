#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "net/datagram_classifier.h"
#include "net/ip_address.h"
#include "net/probe_reply.h"

// ICMPv6 as the probe layer meets it. The kernel strips the IPv6 header and
// checks the checksum of what a raw ICMPv6 socket receives, so a message here
// starts at the ICMPv6 type; the hop limit comes in a control message.
namespace vireo {

inline constexpr uint8_t kIcmp6DestinationUnreachable = 1;
inline constexpr uint8_t kIcmp6PacketTooBig = 2;
inline constexpr uint8_t kIcmp6TimeExceeded = 3;
inline constexpr uint8_t kIcmp6ParameterProblem = 4;
inline constexpr uint8_t kIcmp6EchoRequest = 128;
inline constexpr uint8_t kIcmp6EchoReply = 129;

// The ICMPv4 type and code an ICMPv6 message stands for, so that engines and
// rows read one numbering: echo reply 0; time exceeded 11; destination
// unreachable 3 with no route 0 (network), address unreachable 1 (host),
// port unreachable 3, administratively prohibited, source policy and reject
// route 13, beyond scope 0; packet too big 3/4; parameter problem 12.
// nullopt for any other message.
struct IcmpTypeCode {
  uint8_t type;
  uint8_t code;
};
std::optional<IcmpTypeCode> Icmp6AsIcmp(uint8_t type, uint8_t code);

// Echo request of 8 + payloadLength zero bytes; the kernel fills in the
// checksum (and, on a datagram socket, the identifier).
std::vector<uint8_t> BuildEcho6Request(uint16_t identifier, uint16_t sequence,
                                       std::size_t payloadLength);

// Whether one message from a raw ICMPv6 socket answers this socket's probes,
// with the rules of the IPv4 classifier: echo replies carrying our
// identifier; errors quoting our echo request (extra: the hop limit left in
// the quoted header) or, in the UDP mode, a UDP datagram (sequence: its
// source port, extra: its destination port). Type and code come in ICMPv4
// numbering. No byte at or beyond length is read.
std::optional<ProbeReply> ClassifyIcmp6Message(const uint8_t* bytes, std::size_t length,
                                               const IpAddress& source, int hopLimit,
                                               uint16_t ownIdentifier, ClassifyMode mode);

}  // namespace vireo
