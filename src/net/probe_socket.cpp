#include "net/probe_socket.h"

#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "net/icmp_packet.h"
#include "net/socket_error.h"
#include "net/socket_options.h"
#include "net/tick_clock.h"

namespace vireo {
namespace {

constexpr std::size_t kReceiveBufferSize = 10240;
constexpr int kSocketBufferSize = 20480;
constexpr int kMaskRequestTtl = 255;
// Any nonzero value allows broadcast.
constexpr int kBroadcastOn = 255;

}  // namespace

ProbeSocket::ProbeSocket()
    : identifier_(static_cast<uint16_t>((TickCount() & 0xFFFF) / 50)),
      receiveBuffer_(kReceiveBufferSize) {}

ProbeSocket::~ProbeSocket() { Close(); }

bool ProbeSocket::Open() {
  Close();  // a second Open must not leak the first handle
  return OpenIpv4Socket(handle_, SOCK_RAW, IPPROTO_ICMP) &&
         SetTimeoutOption(handle_, SO_RCVTIMEO, 1000) &&
         SetTimeoutOption(handle_, SO_SNDTIMEO, 1000) &&
         SetIntOption(handle_, SOL_SOCKET, SO_SNDBUF, kSocketBufferSize) &&
         SetIntOption(handle_, SOL_SOCKET, SO_RCVBUF, kSocketBufferSize);
}

bool ProbeSocket::Bind(uint32_t localAddress, uint16_t port) {
  return BindIpv4(handle_, localAddress, port);
}

bool ProbeSocket::SetTtl(int ttl) {
  return SetIntOption(handle_, IPPROTO_IP, IP_TTL, ttl);
}

bool ProbeSocket::SendTo(uint32_t destination,
                         const std::vector<uint8_t>& message) {
  return SendToIpv4(handle_, message.data(), message.size(), destination, 0);
}

bool ProbeSocket::SendEcho(uint32_t destination, int ttl, uint32_t sequence,
                           uint32_t payloadLength) {
  if (!SetTtl(ttl)) return false;
  // The send buffer holds no more; refuse rather than send something else.
  if (payloadLength > kMaxEchoPayload) {
    SetLastSocketError(WinsockCodeFromErrno(EMSGSIZE));
    return false;
  }
  return SendTo(destination,
                BuildEchoRequest(identifier_, static_cast<uint16_t>(sequence),
                                 payloadLength));
}

bool ProbeSocket::SendMaskRequest(uint32_t destination, uint16_t sequence) {
  if (!SetTtl(kMaskRequestTtl) ||
      !SetIntOption(handle_, SOL_SOCKET, SO_BROADCAST, kBroadcastOn)) {
    return false;
  }
  return SendTo(destination, BuildMaskRequest(identifier_, sequence));
}

bool ProbeSocket::ReceiveEchoReply(ProbeReply& reply) {
  return Receive(ClassifyMode::kEcho, reply);
}

bool ProbeSocket::ReceiveMaskReply(ProbeReply& reply) {
  return Receive(ClassifyMode::kMask, reply);
}

bool ProbeSocket::ReceiveUdpError(ProbeReply& reply) {
  return Receive(ClassifyMode::kUdpError, reply);
}

bool ProbeSocket::Receive(ClassifyMode mode, ProbeReply& reply) {
  reply = ProbeReply{};
  for (;;) {
    int queued = 0;
    if (ioctl(handle_, FIONREAD, &queued) < 0) return FailWithErrno();
    if (queued <= 0) {
      reply.type = kNothingPending;
      return true;
    }
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // MSG_DONTWAIT only guards the promise never to block; FIONREAD has
    // already seen the datagram.
    const ssize_t received =
        recvfrom(handle_, receiveBuffer_.data(), receiveBuffer_.size(),
                 MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                 &fromLength);
    if (received < 0) return FailWithErrno();
    // A datagram longer than the buffer arrives cut and fails the length
    // test, like any other malformed one.
    if (auto accepted = ClassifyDatagram(
            receiveBuffer_.data(), static_cast<std::size_t>(received),
            from.sin_addr.s_addr, identifier_, mode)) {
      reply = *accepted;
      return true;
    }
  }
}

void ProbeSocket::Close() { CloseKeepingLastError(handle_); }

}  // namespace vireo
