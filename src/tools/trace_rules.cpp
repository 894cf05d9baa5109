#include "tools/trace_rules.h"

#include "net/icmp_packet.h"

namespace vireo {

AnswerVerdict JudgeEchoAnswer(const ProbeReply& reply, uint32_t probeIndex, const IpAddress& target) {
  if (reply.sequence != static_cast<uint16_t>(probeIndex)) return AnswerVerdict::kIgnore;
  switch (reply.type) {
    case kIcmpEchoReply:
      // An echo reply from anyone but the target answers someone else's ping.
      return reply.responder == target ? AnswerVerdict::kArrived : AnswerVerdict::kIgnore;
    case kIcmpTimeExceeded:
      return AnswerVerdict::kRouter;
    default:
      return AnswerVerdict::kEndByError;
  }
}

AnswerVerdict JudgeUdpAnswer(const ProbeReply& reply, uint16_t localPort, uint32_t probeIndex,
                             const IpAddress& target) {
  // The quoted ports: our socket's source port, this attempt's destination.
  if (reply.sequence != localPort || reply.extra != UdpProbePort(probeIndex)) {
    return AnswerVerdict::kIgnore;
  }
  switch (reply.type) {
    case kIcmpDestinationUnreachable:
      if (reply.code != kIcmpPortUnreachableCode) return AnswerVerdict::kEndByError;
      return reply.responder == target ? AnswerVerdict::kArrived : AnswerVerdict::kIgnore;
    case kIcmpTimeExceeded:
      return AnswerVerdict::kRouter;
    default:
      return AnswerVerdict::kEndByError;
  }
}

}  // namespace vireo
