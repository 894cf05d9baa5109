#include "net/icmp_datagram_socket.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

#include "net/icmp6_classifier.h"
#include "net/icmp_packet.h"
#include "net/socket_error.h"
#include "net/socket_options.h"
#include "net/socket_receive.h"

namespace vireo {
namespace {

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

}  // namespace

IcmpDatagramSocket::IcmpDatagramSocket() : receiveBuffer_(kReceiveBufferSize) {}

IcmpDatagramSocket::~IcmpDatagramSocket() { Close(); }

bool IcmpDatagramSocket::Open(int family) {
  Close();
  family_ = family;
  const bool ipv6 = family == AF_INET6;
  return OpenSocket(handle_, family, SOCK_DGRAM, ipv6 ? int{IPPROTO_ICMPV6} : int{IPPROTO_ICMP}) &&
         SetTimeoutOption(handle_, SO_RCVTIMEO, 1000) &&
         SetTimeoutOption(handle_, SO_SNDTIMEO, 1000) &&
         (ipv6 ? SetIntOption(handle_, IPPROTO_IPV6, IPV6_RECVERR, 1) &&
                     SetIntOption(handle_, IPPROTO_IPV6, IPV6_RECVHOPLIMIT, 1)
               : SetIntOption(handle_, IPPROTO_IP, IP_RECVERR, 1) &&
                     SetIntOption(handle_, IPPROTO_IP, IP_RECVTTL, 1)) &&
         EnableReceiveTimestamps(handle_);
}

bool IcmpDatagramSocket::Bind(const IpAddress& localAddress) {
  return BindAddress(handle_, localAddress, 0);
}

bool IcmpDatagramSocket::SendEcho(const IpAddress& destination, int ttl, uint16_t sequence,
                                  uint32_t payloadLength, SendStamp* sent) {
  if (!SetHopLimit(handle_, destination, ttl)) return false;
  if (payloadLength > kMaxEchoPayload) {
    SetLastSocketError(WinsockCodeFromErrno(EMSGSIZE));
    return false;
  }
  // The kernel replaces the identifier and the checksum.
  const std::vector<uint8_t> request = destination.IsIPv6()
                                           ? BuildEcho6Request(0, sequence, payloadLength)
                                           : BuildEchoRequest(0, sequence, payloadLength);
  return SendToAddress(handle_, request.data(), request.size(), destination, 0, sent);
}

bool IcmpDatagramSocket::ReceiveEcho(ProbeReply& reply) {
  reply = ProbeReply{};
  bool normalQueueFailed = false;
  for (;;) {
    ReceivedDatagram datagram;
    const ReceiveOutcome error =
        ReceiveDatagram(handle_, receiveBuffer_.data(), receiveBuffer_.size(), true, datagram);
    if (error == ReceiveOutcome::kFailed) return false;
    if (error == ReceiveOutcome::kTaken) {
      // Our request as sent: the sequence is where we put it.
      if (!datagram.icmpError || datagram.length < 8) continue;
      reply.responder = datagram.offender;
      reply.type = datagram.errorType;
      reply.code = datagram.errorCode;
      reply.ttl = static_cast<uint8_t>(datagram.ttl < 0 ? 0 : datagram.ttl);
      reply.sequence = Read16(receiveBuffer_.data() + 6);
      reply.arrivalNs = datagram.arrivalNs;
      return true;
    }
    // An error that came in after the queue was read is reported once by
    // the next plain read; it then waits in the error queue.
    if (normalQueueFailed) return false;
    const ReceiveOutcome plain =
        ReceiveDatagram(handle_, receiveBuffer_.data(), receiveBuffer_.size(), false, datagram);
    if (plain == ReceiveOutcome::kFailed) {
      normalQueueFailed = true;
      continue;
    }
    if (plain == ReceiveOutcome::kNothing) {
      reply.type = kNothingPending;
      return true;
    }
    const uint8_t* icmp = receiveBuffer_.data();
    const uint8_t echoReply = family_ == AF_INET6 ? kIcmp6EchoReply : kIcmpEchoReply;
    if (datagram.length < 8 || icmp[0] != echoReply) continue;
    reply.responder = datagram.peer;
    reply.type = kIcmpEchoReply;
    reply.code = icmp[1];
    reply.ttl = static_cast<uint8_t>(datagram.ttl < 0 ? 0 : datagram.ttl);
    reply.sequence = Read16(icmp + 6);
    reply.arrivalNs = datagram.arrivalNs;
    return true;
  }
}

void IcmpDatagramSocket::Close() { CloseKeepingLastError(handle_); }

}  // namespace vireo
