#pragma once

#include <cstdint>

namespace vireo {

// An ordinary UDP socket from which the route trace and the UDP service
// search send small zero-filled datagrams with a chosen TTL; the ICMP errors
// they provoke come back through a ProbeSocket. Used by one thread only;
// failures leave the Winsock-numbered code as LastSocketError().
class UdpProbeSocket {
 public:
  // Longest probe the zero-filled send buffer holds.
  static constexpr uint32_t kMaxProbeLength = 1024;

  UdpProbeSocket() = default;
  ~UdpProbeSocket();
  UdpProbeSocket(const UdpProbeSocket&) = delete;
  UdpProbeSocket& operator=(const UdpProbeSocket&) = delete;

  // UDP socket with the 1 s send time-out.
  bool Open();
  // Local address in network order (0: any interface), port in host order.
  bool Bind(uint32_t localAddress, uint16_t port);
  // Bound local port, host order; 0 when it cannot be read.
  uint16_t LocalPort() const;
  // length zero bytes (low 16 bits of the argument, at most 1024) to
  // destination:port, port in host order.
  bool SendUdpProbe(uint32_t destination, uint16_t port, int ttl,
                    uint32_t length);
  // Closes if open, keeping the caller's last socket error.
  void Close();

  int Handle() const { return handle_; }

 private:
  int handle_ = -1;
};

}  // namespace vireo
