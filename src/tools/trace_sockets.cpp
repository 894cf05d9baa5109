#include "tools/trace_sockets.h"

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cstdint>

#include "net/socket_error.h"

namespace vireo {

int32_t KernelTraceSockets::Open(uint32_t interfaceAddress) {
  int32_t code = 0;
  if (!icmp_.Open()) code = LastFailureCode();
  if (!udp_.Open() && code == 0) code = LastFailureCode();
  if (code == 0 && !udp_.Bind(interfaceAddress, 0)) code = LastFailureCode();
  if (code == 0 && !icmp_.Bind(interfaceAddress, 0)) code = LastFailureCode();
  if (code != 0) {
    udp_.Close();
    icmp_.Close();
  }
  return code;
}

bool KernelTraceSockets::SendEcho(uint32_t target, int ttl, uint32_t sequence,
                                  uint32_t payloadLength) {
  return icmp_.SendEcho(target, ttl, sequence, payloadLength);
}

bool KernelTraceSockets::SendUdpProbe(uint32_t target, uint16_t port, int ttl, uint32_t length) {
  return udp_.SendUdpProbe(target, port, ttl, length);
}

void KernelTraceSockets::WaitForAnswer(int timeoutMs, int wakeFd) {
  std::array<pollfd, 3> watched{{
      {icmp_.Handle(), POLLIN, 0},
      {udp_.Handle(), POLLIN, 0},
      {wakeFd, POLLIN, 0},
  }};
  if (poll(watched.data(), watched.size(), timeoutMs < 0 ? 0 : timeoutMs) <= 0) return;
  // Answers come back as ICMP on the raw socket. A datagram that reaches the
  // UDP socket answers nothing we asked; left queued it would keep poll()
  // returning at once.
  if (watched[1].revents != 0) DiscardUdpDatagrams();
}

void KernelTraceSockets::Sleep(int timeoutMs, int wakeFd) {
  pollfd watched{wakeFd, POLLIN, 0};
  poll(&watched, 1, timeoutMs < 0 ? 0 : timeoutMs);
}

void KernelTraceSockets::DiscardUdpDatagrams() {
  std::array<uint8_t, 512> scratch;
  while (recv(udp_.Handle(), scratch.data(), scratch.size(), MSG_DONTWAIT) >= 0) {
  }
  // A pending socket error (POLLERR) is cleared by reading it.
  int error = 0;
  socklen_t length = sizeof error;
  getsockopt(udp_.Handle(), SOL_SOCKET, SO_ERROR, &error, &length);
}

void KernelTraceSockets::Close() {
  udp_.Close();
  icmp_.Close();
}

}  // namespace vireo
