#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "net/socket_error.h"
#include "net/socket_options.h"
#include "net/tick_clock.h"
#include "tools/port_probe.h"
#include "tools/port_probe_wait.h"

namespace vireo {
namespace {

// The connect attempt itself; returns the probe's error.
int32_t AttemptConnect(int handle, const PortProbe& probe) {
  const sockaddr_in to = Ipv4SocketAddress(probe.target, probe.port);
  if (connect(handle, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return 0;
  // EINPROGRESS is the non-blocking connect's would-block.
  if (errno != EINPROGRESS) return WinsockCodeFromErrno(errno);

  const uint32_t startTick = TickCount();
  switch (WaitForSocket(handle, POLLOUT, startTick, probe.timeoutMs)) {
    case ProbeWait::Ready: {
      int pending = 0;
      socklen_t length = sizeof pending;
      if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &pending, &length) < 0) {
        return WinsockCodeFromErrno(errno);
      }
      return pending == 0 ? 0 : WinsockCodeFromErrno(pending);
    }
    case ProbeWait::TimedOut: return kWsaTimedOut;
    case ProbeWait::Quit: return kProbeNoOutcome;
    case ProbeWait::Failed: return LastSocketError();
  }
  return kProbeNoOutcome;
}

}  // namespace

void TcpConnectProbe(PortProbe& probe) {
  probe.error = kProbeNoOutcome;
  const int handle = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (handle < 0) {
    probe.error = WinsockCodeFromErrno(errno);
    return;
  }
  if (!SetIntOption(handle, SOL_SOCKET, SO_REUSEADDR, 1) ||
      !BindIpv4(handle, probe.localAddress, 0)) {
    probe.error = LastSocketError();
  } else {
    probe.error = AttemptConnect(handle, probe);
  }
  // An accepted connection is closed at once; nothing is exchanged.
  close(handle);
}

}  // namespace vireo
