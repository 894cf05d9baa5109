#pragma once

#include <sys/socket.h>

#include <cstdint>

#include "net/ip_address.h"
#include "net/probe_reply.h"
#include "net/round_trip.h"

namespace vireo {

// An ordinary UDP socket from which the route trace and the UDP service
// search send small zero-filled datagrams with a chosen TTL. The ICMP errors
// they provoke come back through a raw ProbeSocket, or, without the right to
// one, through this socket's own error queue (IP_RECVERR), which needs no
// privilege. Used by one thread only; failures leave the Winsock-numbered
// code as LastSocketError().
class UdpProbeSocket {
 public:
  // Longest probe the zero-filled send buffer holds.
  static constexpr uint32_t kMaxProbeLength = 1024;

  UdpProbeSocket() = default;
  ~UdpProbeSocket();
  UdpProbeSocket(const UdpProbeSocket&) = delete;
  UdpProbeSocket& operator=(const UdpProbeSocket&) = delete;

  // UDP socket of the family (AF_INET or AF_INET6) with the 1 s send time-out.
  bool Open(int family = AF_INET);
  // Local address of the socket's family (0.0.0.0 or ::: any interface),
  // port in host order.
  bool Bind(const IpAddress& localAddress, uint16_t port);
  // Bound local port, host order; 0 when it cannot be read.
  uint16_t LocalPort() const;
  // length zero bytes (low 16 bits of the argument, at most 1024) to
  // destination:port, port in host order. `sent`, when given, gets the time
  // taken right before the send call.
  bool SendUdpProbe(const IpAddress& destination, uint16_t port, int ttl,
                    uint32_t length, SendStamp* sent = nullptr);
  // IP_RECVERR (IPV6_RECVERR), TTL (hop limit) and kernel receive times
  // on: errors about our probes queue on this socket.
  bool EnableErrorQueue();
  // The next queued ICMP error as the raw socket's UDP-error mode gives it
  // (sequence: our local port; extra: the probe's destination port);
  // reply.type is kNothingPending when none is queued.
  bool ReceiveError(ProbeReply& reply);
  // Throws away datagrams that reached the socket itself: they answer
  // nothing we asked, and left queued they would keep a poll() returning.
  void DiscardDatagrams();
  // Closes if open, keeping the caller's last socket error.
  void Close();

  int Handle() const { return handle_; }

 private:
  int handle_ = -1;
  int family_ = AF_INET;
};

}  // namespace vireo
