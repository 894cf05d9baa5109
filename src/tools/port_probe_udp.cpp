#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "net/probe_reply.h"
#include "net/probe_socket.h"
#include "net/socket_error.h"
#include "net/socket_options.h"
#include "net/tick_clock.h"
#include "net/udp_probe_socket.h"
#include "tools/port_probe.h"
#include "tools/port_probe_wait.h"

namespace vireo {
namespace {

constexpr int kProbeTtl = 255;

// Sets up both sockets; false with the first failure's code.
bool OpenSockets(ProbeSocket& icmp, UdpProbeSocket& udp, uint32_t localAddress) {
  return icmp.Open() && udp.Open() &&
         SetIntOption(icmp.Handle(), SOL_SOCKET, SO_REUSEADDR, 1) &&
         SetIntOption(udp.Handle(), SOL_SOCKET, SO_REUSEADDR, 1) &&
         icmp.Bind(localAddress, 0) && udp.Bind(localAddress, 0);
}

// Waits for the ICMP error that quotes this probe's port pair. Every raw
// socket sees every ICMP datagram of the host, so the other probes' errors
// are drained and passed over.
void AwaitPortError(ProbeSocket& icmp, uint16_t localPort, PortProbe& probe) {
  const uint32_t startTick = TickCount();
  for (;;) {
    switch (WaitForSocket(icmp.Handle(), POLLIN, startTick, probe.timeoutMs)) {
      case ProbeWait::TimedOut:
        probe.error = 0;  // nothing came back: the port counts as open
        probe.icmpInfo = 0;
        return;
      case ProbeWait::Quit:
        return;
      case ProbeWait::Failed:
        probe.error = LastSocketError();
        return;
      case ProbeWait::Ready:
        break;
    }
    for (;;) {
      ProbeReply reply;
      if (!icmp.ReceiveUdpError(reply)) {
        probe.error = LastSocketError();
        return;
      }
      if (reply.type == kNothingPending) break;
      if (reply.sequence == localPort && reply.extra == probe.port) {
        probe.error = 0;
        probe.icmpInfo = static_cast<uint32_t>(reply.code) * 65536u +
                         static_cast<uint32_t>(reply.type);
        return;
      }
    }
  }
}

}  // namespace

void UdpPortProbe(PortProbe& probe) {
  probe.error = kProbeNoOutcome;
  probe.icmpInfo = 0;
  ProbeSocket icmp;
  UdpProbeSocket udp;
  if (!OpenSockets(icmp, udp, probe.localAddress)) {
    probe.error = LastSocketError();
    return;
  }
  const uint16_t localPort = udp.LocalPort();
  if (!udp.SendUdpProbe(probe.target, probe.port, kProbeTtl, probe.oneByteDatagram ? 1 : 0)) {
    probe.error = LastSocketError();
    return;
  }
  AwaitPortError(icmp, localPort, probe);
}

}  // namespace vireo
