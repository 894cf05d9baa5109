#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <vector>

#include "net/ip_address.h"
#include "net/probe_reply.h"
#include "net/round_trip.h"

namespace vireo {

// An ICMP datagram socket (SOCK_DGRAM/IPPROTO_ICMP, or IPPROTO_ICMPV6 for
// IPv6), which Linux lets the groups in net.ipv4.ping_group_range open
// without any privilege (the one range governs both families). The kernel
// puts the socket's port into the echo identifier and hands the socket only
// the replies that carry it; errors about our requests come from the error
// queue (IP_RECVERR), with the sender in SO_EE_OFFENDER and our request as
// the data. Used by one thread only; failures leave the Winsock code as
// LastSocketError().
class IcmpDatagramSocket {
 public:
  IcmpDatagramSocket();
  ~IcmpDatagramSocket();
  IcmpDatagramSocket(const IcmpDatagramSocket&) = delete;
  IcmpDatagramSocket& operator=(const IcmpDatagramSocket&) = delete;

  // Socket of the family (AF_INET or AF_INET6), 1 s time-outs, error
  // queue, TTL (hop limit) and kernel receive times on.
  bool Open(int family = AF_INET);
  // Port 0: the kernel picks the identifier.
  bool Bind(const IpAddress& localAddress);
  // `sent`, when given, gets the time taken right before the send call.
  bool SendEcho(const IpAddress& destination, int ttl, uint16_t sequence, uint32_t payloadLength,
                SendStamp* sent = nullptr);
  // Errors first, then replies; reply.type is kNothingPending when neither
  // is queued. An error's reply.extra is 0 (the quoted TTL is not given).
  // ICMPv6 answers come in ICMPv4 numbering (Icmp6AsIcmp).
  bool ReceiveEcho(ProbeReply& reply);
  void Close();

  int Handle() const { return handle_; }

 private:
  int handle_ = -1;
  int family_ = AF_INET;
  std::vector<uint8_t> receiveBuffer_;
};

}  // namespace vireo
