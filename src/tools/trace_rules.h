#pragma once

#include <cstdint>

#include "net/probe_reply.h"

// How the route trace reads the answers to its probes. Every attempt of a run
// has its own probe index j: an ICMP probe carries j as its echo sequence, a
// UDP probe goes to port 51267 + j, so an answer names the attempt it belongs
// to and a late answer to an earlier attempt is never taken for the current
// one.
namespace vireo {

inline constexpr uint16_t kFirstUdpProbePort = 51267;

// Destination port of the UDP probe with index j.
inline uint16_t UdpProbePort(uint32_t probeIndex) {
  return static_cast<uint16_t>(kFirstUdpProbePort + probeIndex);
}

// Attempt 0 is the first probe of a hop, attempt 1 the retry after its
// timeout. The ICMP attempt is the one whose number equals the "Protocol"
// setting; the other one sends UDP.
inline bool IsIcmpAttempt(int32_t protocolChoice, int attempt) {
  return attempt == protocolChoice;
}

enum class AnswerVerdict {
  kIgnore,      // not an answer to this attempt: keep waiting
  kArrived,     // the target answered
  kRouter,      // a router reported the TTL expiry
  kEndByError,  // an ICMP error that ends the trace
};

// An answer taken by ReceiveEchoReply during the ICMP attempt with index j.
AnswerVerdict JudgeEchoAnswer(const ProbeReply& reply, uint32_t probeIndex, const IpAddress& target);

// An answer taken by ReceiveUdpError during the UDP attempt with index j,
// sent from localPort.
AnswerVerdict JudgeUdpAnswer(const ProbeReply& reply, uint16_t localPort, uint32_t probeIndex,
                             const IpAddress& target);

}  // namespace vireo
