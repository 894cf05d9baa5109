#pragma once

#include <cstdint>

#include "net/ip_address.h"

// One port's probe: the record a probe thread receives and fills, and the
// outcome the dispatcher queues for the rows.
namespace vireo {

// No outcome: the probe was asked to quit, or could not set up its wait.
inline constexpr int32_t kProbeNoOutcome = -1;

struct PortProbe {
  IpAddress localAddress;      // bind address, of the target's family; unspecified = any
  int32_t timeoutMs = 0;       // connect time (TCP) or answer time (UDP)
  IpAddress target;            // IPv4 or IPv6
  uint16_t port = 0;           // host order
  int32_t error = kProbeNoOutcome;  // out: 0 or a Winsock code
  uint32_t icmpInfo = 0;       // out: code * 65536 + type of a matching ICMP error
  int32_t oneByteDatagram = 0; // UDP: nonzero sends one zero byte
};

struct PortResult {
  uint16_t port = 0;
  int32_t error = kProbeNoOutcome;  // 0, a Winsock code, or kProbeNoOutcome
  uint32_t icmpInfo = 0;            // ICMP type in bits 0-15, code in bits 16-23
};

inline int IcmpTypeOf(uint32_t icmpInfo) { return static_cast<int>(icmpInfo & 0xFFFF); }
inline int IcmpCodeOf(uint32_t icmpInfo) { return static_cast<int>((icmpInfo >> 16) & 0xFF); }

// Probe bodies, run on a probe thread whose queue carries the quit request.
// Connect attempt: error 0 connected, 10061 refused, 10060 no answer in time.
void TcpConnectProbe(PortProbe& probe);
// UDP datagram: error 0 with icmpInfo 0 when no ICMP error for it came back
// in time (the port counts as open), error 0 with the ICMP error otherwise.
void UdpPortProbe(PortProbe& probe);

}  // namespace vireo
