#include "tools/mask_query.h"

#include "net/icmp_packet.h"
#include "net/probe_layer.h"
#include "net/result_code.h"
#include "net/socket_error.h"
#include "net/tick_clock.h"
#include "tools/subnet_plan.h"

namespace vireo {
namespace {

enum class Wait { kAnswered, kSilent, kQuit, kFailed };

// One attempt's wait: drains the socket, then sleeps until a datagram, a
// quit or the end of the attempt.
Wait AwaitMaskReply(ProbeLayer& layer, uint32_t target, ThreadQueue& queue, uint32_t* mask) {
  const uint32_t start = TickCount();
  for (;;) {
    const uint32_t now = TickCount();
    if (TimedOut(start, now, kMaskQueryWaitMs)) return Wait::kSilent;
    if (queue.TakeQuit()) return Wait::kQuit;
    ProbeReply reply;
    if (!layer.Receive(ClassifyMode::kMask, reply)) return Wait::kFailed;
    if (reply.type == kIcmpMaskReply && reply.responder == target) {
      *mask = reply.extra;
      return Wait::kAnswered;
    }
    if (reply.type != kNothingPending) continue;  // a reply from elsewhere: keep draining
    const int remaining = kMaskQueryWaitMs - TicksBetween(start, TickCount());
    if (remaining > 0) layer.WaitForAnswer(remaining, queue.WakeFd());
  }
}

}  // namespace

int32_t QueryAddressMask(uint32_t target, uint32_t interfaceAddress, ThreadQueue& queue,
                         const std::function<void(bool on)>& receiveLamp, uint32_t* mask) {
  const std::unique_ptr<ProbeLayer> layer = MakeProbeLayer();  // closes itself on every way out
  if (const int32_t code = layer->Open(ProbeUse::kMask, interfaceAddress)) return code;
  for (int attempt = 1; attempt <= kMaskQueryAttempts; ++attempt) {
    if (!layer->SendMaskRequest(target, static_cast<uint16_t>(attempt))) return LastSocketError();
    receiveLamp(true);
    const Wait outcome = AwaitMaskReply(*layer, target, queue, mask);
    receiveLamp(false);
    switch (outcome) {
      case Wait::kAnswered: return 0;
      case Wait::kQuit: return kResultStopped;
      case Wait::kFailed: return LastSocketError();
      case Wait::kSilent: break;
    }
  }
  return kMaskUnavailable;
}

}  // namespace vireo
