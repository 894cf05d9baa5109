#pragma once

#include <cstdint>

#include "net/ip_address.h"

namespace vireo {

// ProbeReply::type when no datagram was waiting on the socket at all.
inline constexpr int32_t kNothingPending = -1;

// What an accepted ICMP datagram tells the tools. A receive call clears every
// field to its default before it looks at the socket.
struct ProbeReply {
  // Source address of the received datagram (IPv4 or IPv6).
  IpAddress responder;
  // ICMP type of the accepted message, or kNothingPending. ICMPv6 messages
  // carry the ICMPv4 type and code they stand for (Icmp6AsIcmp).
  int32_t type = 0;
  // ICMP code of the accepted message.
  uint8_t code = 0;
  // TTL (IPv6: hop limit) left in the received datagram's own header.
  uint8_t ttl = 0;
  // Echo and mask traffic: sequence of the answered probe (from the reply or
  // from the echo request quoted by an error). UDP errors: the quoted UDP
  // source port. Host order.
  uint16_t sequence = 0;
  // Error about an echo request: TTL left in the quoted IP header. Echo
  // reply: 0. Mask reply: the mask as carried, network order. UDP error: the
  // quoted UDP destination port, host order.
  uint32_t extra = 0;
  // Kernel receive time (CLOCK_REALTIME, ns); 0 when the kernel gave none.
  int64_t arrivalNs = 0;
  // Round trip of the probe this answers, in microseconds, from the time
  // taken just before its send to the kernel's receive time; -1 when the
  // probe layer did not send it (a late answer to a closed socket's probe).
  int64_t rttUs = -1;

  // The same answer, whenever it arrived.
  bool operator==(const ProbeReply& other) const {
    return responder == other.responder && type == other.type && code == other.code &&
           ttl == other.ttl && sequence == other.sequence && extra == other.extra;
  }
};

}  // namespace vireo
