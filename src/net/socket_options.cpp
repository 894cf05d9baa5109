#include "net/socket_options.h"

#include <cerrno>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "net/socket_error.h"

namespace vireo {

sockaddr_in Ipv4SocketAddress(uint32_t address, uint16_t port) {
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_addr.s_addr = address;
  socketAddress.sin_port = htons(port);
  return socketAddress;
}

bool SetIntOption(int handle, int level, int option, int value) {
  if (setsockopt(handle, level, option, &value, sizeof value) < 0) {
    return FailWithErrno();
  }
  return true;
}

bool SetTimeoutOption(int handle, int option, int milliseconds) {
  timeval timeout{};
  timeout.tv_sec = milliseconds / 1000;
  timeout.tv_usec = (milliseconds % 1000) * 1000;
  if (setsockopt(handle, SOL_SOCKET, option, &timeout, sizeof timeout) < 0) {
    return FailWithErrno();
  }
  return true;
}

bool BindIpv4(int handle, uint32_t address, uint16_t port) {
  return BindAddress(handle, IpAddress::FromIPv4(address), port);
}

bool OpenIpv4Socket(int& handle, int type, int protocol) {
  return OpenSocket(handle, AF_INET, type, protocol);
}

bool SendToIpv4(int handle, const void* data, std::size_t length, uint32_t address,
                uint16_t port, SendStamp* stampBefore) {
  return SendToAddress(handle, data, length, IpAddress::FromIPv4(address), port, stampBefore);
}

bool OpenSocket(int& handle, int family, int type, int protocol) {
  handle = socket(family, type, protocol);
  return handle >= 0 || FailWithErrno();
}

bool BindAddress(int handle, const IpAddress& address, uint16_t port) {
  const SocketAddress local = address.ToSockaddr(port);
  if (bind(handle, local.get(), local.length) < 0) return FailWithErrno();
  return true;
}

namespace {

// The errors an ICMP answer leaves pending on a socket with IP_RECVERR.
bool IsAnswerError(int error) {
  switch (error) {
    case ECONNREFUSED: case EHOSTUNREACH: case ENETUNREACH: case EHOSTDOWN: case ENONET:
    case EPROTO: case EMSGSIZE: case EACCES: case ENOPROTOOPT:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool SendToAddress(int handle, const void* data, std::size_t length, const IpAddress& address,
                   uint16_t port, SendStamp* stampBefore) {
  const SocketAddress to = address.ToSockaddr(port);
  // With IP_RECVERR an error answering an earlier probe also waits on the
  // socket, and the next sendto fails with it, taking it off. It is read from
  // the error queue as that probe's answer, so only a send that fails again
  // has failed. (Clearing it first leaves a window in which it can arrive.)
  for (bool retried = false;; retried = true) {
    if (stampBefore != nullptr) *stampBefore = StampBeforeSend();
    if (sendto(handle, data, length, 0, to.get(), to.length) >= 0) return true;
    if (retried || !IsAnswerError(errno)) return FailWithErrno();
  }
}

bool SetHopLimit(int handle, const IpAddress& destination, int hops) {
  if (destination.IsIPv4()) return SetIntOption(handle, IPPROTO_IP, IP_TTL, hops);
  return SetIntOption(handle, IPPROTO_IPV6, IPV6_UNICAST_HOPS, hops) &&
         SetIntOption(handle, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, hops);
}

bool SetRawProbeBuffers(int handle) {
  constexpr int kSendBufferSize = 20480;
  constexpr int kReceiveQueueSize = 1 << 20;
  if (setsockopt(handle, SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveQueueSize,
                 sizeof kReceiveQueueSize) < 0 &&
      !SetIntOption(handle, SOL_SOCKET, SO_RCVBUF, kReceiveQueueSize)) {
    return false;
  }
  return SetIntOption(handle, SOL_SOCKET, SO_SNDBUF, kSendBufferSize);
}

void CloseKeepingLastError(int& handle) {
  if (handle < 0) return;
  const int32_t savedError = LastSocketError();
  close(handle);
  handle = -1;
  SetLastSocketError(savedError);
}

}  // namespace vireo
