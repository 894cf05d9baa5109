#include "net/icmp_packet.h"
#include "net/probe_layer.h"
#include "net/probe_reply.h"
#include "net/socket_error.h"
#include "net/tick_clock.h"
#include "tools/port_probe.h"
#include "workers/thread_queue.h"

namespace vireo {
namespace {

// Waits for the ICMP error that quotes this probe's port pair; errors about
// other datagrams are passed over.
void AwaitPortError(ProbeLayer& layer, PortProbe& probe) {
  const uint32_t startTick = TickCount();
  ThreadQueue& queue = CurrentThreadQueue();
  for (;;) {
    const int32_t elapsed = TicksBetween(startTick, TickCount());
    if (elapsed >= probe.timeoutMs) {
      probe.error = 0;  // nothing came back: the port counts as open
      probe.icmpInfo = 0;
      return;
    }
    if (queue.TakeQuit()) return;
    for (;;) {
      ProbeReply reply;
      if (!layer.Receive(ClassifyMode::kUdpError, reply)) {
        probe.error = LastSocketError();
        return;
      }
      if (reply.type == kNothingPending) break;
      if (reply.sequence == layer.UdpLocalPort() && reply.extra == probe.port) {
        probe.error = 0;
        probe.icmpInfo = static_cast<uint32_t>(reply.code) * 65536u +
                         static_cast<uint32_t>(reply.type);
        return;
      }
    }
    layer.WaitForAnswer(probe.timeoutMs - elapsed, queue.WakeFd());
  }
}

}  // namespace

void UdpPortProbe(PortProbe& probe) {
  probe.error = kProbeNoOutcome;
  probe.icmpInfo = 0;
  const std::unique_ptr<ProbeLayer> layer = MakeProbeLayer();
  if (const int32_t code = layer->Open(ProbeUse::kUdp, probe.localAddress)) {
    probe.error = code;
    return;
  }
  if (!layer->SendUdpProbe(probe.target, probe.port, kMaxTtl, probe.oneByteDatagram ? 1 : 0)) {
    probe.error = LastSocketError();
    return;
  }
  AwaitPortError(*layer, probe);
}

}  // namespace vireo
