#include "net/udp_probe_socket.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "net/socket_error.h"
#include "net/socket_options.h"

namespace vireo {
namespace {

constexpr std::array<uint8_t, UdpProbeSocket::kMaxProbeLength> kZeroBytes{};

}  // namespace

UdpProbeSocket::~UdpProbeSocket() { Close(); }

bool UdpProbeSocket::Open() {
  Close();  // a second Open must not leak the first handle
  return OpenIpv4Socket(handle_, SOCK_DGRAM, IPPROTO_UDP) &&
         SetTimeoutOption(handle_, SO_SNDTIMEO, 1000);
}

bool UdpProbeSocket::Bind(uint32_t localAddress, uint16_t port) {
  return BindIpv4(handle_, localAddress, port);
}

uint16_t UdpProbeSocket::LocalPort() const {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (getsockname(handle_, reinterpret_cast<sockaddr*>(&local), &length) < 0) {
    return 0;
  }
  return ntohs(local.sin_port);
}

bool UdpProbeSocket::SendUdpProbe(uint32_t destination, uint16_t port, int ttl,
                                  uint32_t length) {
  if (!SetIntOption(handle_, IPPROTO_IP, IP_TTL, ttl)) return false;
  const uint32_t probeLength = length & 0xFFFF;
  // Never read past the zero buffer.
  if (probeLength > kMaxProbeLength) {
    SetLastSocketError(WinsockCodeFromErrno(EMSGSIZE));
    return false;
  }
  return SendToIpv4(handle_, kZeroBytes.data(), probeLength, destination, port);
}

void UdpProbeSocket::Close() { CloseKeepingLastError(handle_); }

}  // namespace vireo
