#include "net/udp_probe_socket.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "net/socket_error.h"
#include "net/socket_options.h"
#include "net/socket_receive.h"

namespace vireo {
namespace {

constexpr std::array<uint8_t, UdpProbeSocket::kMaxProbeLength> kZeroBytes{};

}  // namespace

UdpProbeSocket::~UdpProbeSocket() { Close(); }

bool UdpProbeSocket::Open(int family) {
  Close();  // a second Open must not leak the first handle
  family_ = family;
  return OpenSocket(handle_, family, SOCK_DGRAM, IPPROTO_UDP) &&
         SetTimeoutOption(handle_, SO_SNDTIMEO, 1000);
}

bool UdpProbeSocket::Bind(const IpAddress& localAddress, uint16_t port) {
  return BindAddress(handle_, localAddress, port);
}

uint16_t UdpProbeSocket::LocalPort() const {
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  if (getsockname(handle_, reinterpret_cast<sockaddr*>(&local), &length) < 0) {
    return 0;
  }
  // Both families keep the port at the same place.
  return ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
}

bool UdpProbeSocket::SendUdpProbe(const IpAddress& destination, uint16_t port, int ttl,
                                  uint32_t length, SendStamp* sent) {
  if (!SetHopLimit(handle_, destination, ttl)) return false;
  const uint32_t probeLength = length & 0xFFFF;
  // Never read past the zero buffer.
  if (probeLength > kMaxProbeLength) {
    SetLastSocketError(WinsockCodeFromErrno(EMSGSIZE));
    return false;
  }
  return SendToAddress(handle_, kZeroBytes.data(), probeLength, destination, port, sent);
}

bool UdpProbeSocket::EnableErrorQueue() {
  if (family_ == AF_INET6) {
    return SetIntOption(handle_, IPPROTO_IPV6, IPV6_RECVERR, 1) &&
           SetIntOption(handle_, IPPROTO_IPV6, IPV6_RECVHOPLIMIT, 1) &&
           EnableReceiveTimestamps(handle_);
  }
  return SetIntOption(handle_, IPPROTO_IP, IP_RECVERR, 1) &&
         SetIntOption(handle_, IPPROTO_IP, IP_RECVTTL, 1) && EnableReceiveTimestamps(handle_);
}

bool UdpProbeSocket::ReceiveError(ProbeReply& reply) {
  reply = ProbeReply{};
  std::array<uint8_t, kMaxProbeLength> scratch;
  for (;;) {
    ReceivedDatagram datagram;
    switch (ReceiveDatagram(handle_, scratch.data(), scratch.size(), true, datagram)) {
      case ReceiveOutcome::kFailed: return false;
      case ReceiveOutcome::kNothing:
        reply.type = kNothingPending;
        return true;
      case ReceiveOutcome::kTaken: break;
    }
    if (!datagram.icmpError) continue;  // a local send error: no answer
    reply.responder = datagram.offender;
    reply.type = datagram.errorType;
    reply.code = datagram.errorCode;
    reply.ttl = static_cast<uint8_t>(datagram.ttl < 0 ? 0 : datagram.ttl);
    reply.sequence = LocalPort();
    reply.extra = datagram.peerPort;
    reply.arrivalNs = datagram.arrivalNs;
    return true;
  }
}

void UdpProbeSocket::DiscardDatagrams() {
  std::array<uint8_t, 512> scratch;
  while (recv(handle_, scratch.data(), scratch.size(), MSG_DONTWAIT) >= 0) {
  }
  // A pending socket error (POLLERR) is cleared by reading it.
  int error = 0;
  socklen_t length = sizeof error;
  getsockopt(handle_, SOL_SOCKET, SO_ERROR, &error, &length);
}

void UdpProbeSocket::Close() { CloseKeepingLastError(handle_); }

}  // namespace vireo
