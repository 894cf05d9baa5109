#include "net/socket_options.h"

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
  const sockaddr_in local = Ipv4SocketAddress(address, port);
  if (bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) <
      0) {
    return FailWithErrno();
  }
  return true;
}

bool OpenIpv4Socket(int& handle, int type, int protocol) {
  handle = socket(AF_INET, type, protocol);
  return handle >= 0 || FailWithErrno();
}

bool SendToIpv4(int handle, const void* data, std::size_t length, uint32_t address,
                uint16_t port, SendStamp* stampBefore) {
  const sockaddr_in to = Ipv4SocketAddress(address, port);
  if (stampBefore != nullptr) *stampBefore = StampBeforeSend();
  if (sendto(handle, data, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
    return FailWithErrno();
  }
  return true;
}

void CloseKeepingLastError(int& handle) {
  if (handle < 0) return;
  const int32_t savedError = LastSocketError();
  close(handle);
  handle = -1;
  SetLastSocketError(savedError);
}

}  // namespace vireo
