#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "net/result_code.h"
#include "net/socket_error.h"
#include "net/socket_options.h"
#include "net/tick_clock.h"
#include "tools/port_probe.h"
#include "tools/port_probe_wait.h"

namespace vireo {
namespace {

// The connect attempt itself; returns the probe's error.
int32_t AttemptConnect(int handle, const PortProbe& probe) {
  const SocketAddress to = probe.target.ToSockaddr(probe.port);
  if (connect(handle, to.get(), to.length) == 0) return 0;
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

// Where the probe leaves from: the chosen address, any port.
bool BindLocal(int handle, const PortProbe& probe) {
  if (probe.localAddress.family() != probe.target.family()) {
    SetLastSocketError(kWsaAddressFamilyNotSupported);
    return false;
  }
  if (probe.target.IsIPv6() && probe.localAddress.IsUnspecified()) return true;
  return BindAddress(handle, probe.localAddress, 0);
}

}  // namespace

void TcpConnectProbe(PortProbe& probe) {
  probe.error = kProbeNoOutcome;
  const int handle =
      socket(probe.target.SocketFamily(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (handle < 0) {
    probe.error = WinsockCodeFromErrno(errno);
    return;
  }
  if (!SetIntOption(handle, SOL_SOCKET, SO_REUSEADDR, 1) || !BindLocal(handle, probe)) {
    probe.error = LastSocketError();
  } else {
    probe.error = AttemptConnect(handle, probe);
  }
  // An accepted connection is closed at once; nothing is exchanged.
  close(handle);
}

}  // namespace vireo
