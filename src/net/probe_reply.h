#pragma once

#include <cstdint>

namespace vireo {

// ProbeReply::type when no datagram was waiting on the socket at all.
inline constexpr int32_t kNothingPending = -1;

// What an accepted ICMP datagram tells the tools. A receive call clears every
// field to 0 before it looks at the socket.
struct ProbeReply {
  // Source address of the received datagram, network order.
  uint32_t responder = 0;
  // ICMP type of the accepted message, or kNothingPending.
  int32_t type = 0;
  // ICMP code of the accepted message.
  uint8_t code = 0;
  // TTL left in the received datagram's own IP header.
  uint8_t ttl = 0;
  // Echo and mask traffic: sequence of the answered probe (from the reply or
  // from the echo request quoted by an error). UDP errors: the quoted UDP
  // source port. Host order.
  uint16_t sequence = 0;
  // Error about an echo request: TTL left in the quoted IP header. Echo
  // reply: 0. Mask reply: the mask as carried, network order. UDP error: the
  // quoted UDP destination port, host order.
  uint32_t extra = 0;

  bool operator==(const ProbeReply&) const = default;
};

}  // namespace vireo
