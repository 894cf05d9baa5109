#pragma once

#include <cstdint>
#include <vector>

#include "net/datagram_classifier.h"
#include "net/ip_address.h"
#include "net/probe_reply.h"
#include "net/round_trip.h"

namespace vireo {

// A raw ICMPv6 socket (SOCK_RAW/IPPROTO_ICMPV6, root or CAP_NET_RAW) that
// sends echo requests and takes what answers them: ICMP6_FILTER keeps only
// replies and errors, our identifier picks ours. (Without the right to one,
// IcmpDatagramSocket serves IPv6 as it serves IPv4.) Replies carry ICMPv4
// type and code numbers (Icmp6AsIcmp) and the hop limit as ttl. Receive
// calls never wait. Used by one thread only; failures leave the Winsock code
// as LastSocketError().
class Icmp6Socket {
 public:
  // The identifier comes from the tick clock at this moment.
  Icmp6Socket();
  ~Icmp6Socket();
  Icmp6Socket(const Icmp6Socket&) = delete;
  Icmp6Socket& operator=(const Icmp6Socket&) = delete;

  bool Open();
  // An IPv6 local address (unspecified: any), port 0.
  bool Bind(const IpAddress& local);
  // Echo request of 8 + payloadLength zero bytes with this hop limit.
  bool SendEcho(const IpAddress& destination, int hopLimit, uint16_t sequence,
                uint32_t payloadLength, SendStamp* sent = nullptr);
  // Drains queued messages up to the first that answers our echo requests
  // (kEcho) or a UDP datagram from any port (kUdpError; the caller matches
  // the port); reply.type is kNothingPending when none does.
  bool Receive(ClassifyMode mode, ProbeReply& reply);
  void Close();

  int Handle() const { return handle_; }
  uint16_t Identifier() const { return identifier_; }

 private:
  int handle_ = -1;
  const uint16_t identifier_;
  std::vector<uint8_t> receiveBuffer_;
};

}  // namespace vireo
