// The responder's packets, as pure functions of the received datagram: what
// was asked, and the IPv4 datagram (header included) that answers it.
#pragma once

#include "responder_options.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lab {

enum class RequestKind { Other, Echo, Mask, Udp };

struct Request {
  RequestKind kind = RequestKind::Other;
  uint32_t source = 0;       // requester, network order
  uint32_t destination = 0;  // probed address, network order
  uint16_t identifier = 0;   // echo / mask identifier, host order
  uint16_t sequence = 0;     // echo / mask sequence, host order
  uint16_t sourcePort = 0;   // UDP, host order
  uint16_t destinationPort = 0;
};

uint16_t InternetChecksum(const uint8_t* data, size_t length);

// Reads an IPv4 datagram as delivered by a raw socket. A request whose
// headers do not fit, or an ICMP request with a wrong checksum, is Other.
Request ParseRequest(const uint8_t* datagram, size_t length);

// The answer to a parsed Echo, Mask or Udp request from replySource (network
// order); empty when the options give no answer for that kind.
std::vector<uint8_t> BuildReply(const uint8_t* datagram, size_t length, const Request& request,
                                const ResponderOptions& options, uint32_t replySource);

std::string Describe(const Request& request);

}  // namespace lab
