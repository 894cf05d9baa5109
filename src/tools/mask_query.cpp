#include "tools/mask_query.h"

#include <poll.h>

#include <cerrno>

#include "net/probe_socket.h"
#include "net/socket_error.h"
#include "net/tick_clock.h"
#include "tools/subnet_plan.h"

namespace vireo {
namespace {

constexpr int32_t kMaskReplyType = 18;

enum class Wait { kAnswered, kSilent, kQuit, kFailed };

// One attempt's wait: drains the socket, then sleeps in poll() until a
// datagram, a quit or the end of the attempt.
Wait AwaitMaskReply(ProbeSocket& socket, uint32_t target, ThreadQueue& queue, uint32_t* mask) {
  const uint32_t start = TickCount();
  pollfd waitSet[2] = {{socket.Handle(), POLLIN, 0}, {queue.WakeFd(), POLLIN, 0}};
  for (;;) {
    const uint32_t now = TickCount();
    if (TimedOut(start, now, kMaskQueryWaitMs)) return Wait::kSilent;
    if (queue.TakeQuit()) return Wait::kQuit;
    ProbeReply reply;
    if (!socket.ReceiveMaskReply(reply)) return Wait::kFailed;
    if (reply.type == kMaskReplyType && reply.responder == target) {
      *mask = reply.extra;
      return Wait::kAnswered;
    }
    if (reply.type != kNothingPending) continue;  // a reply from elsewhere: keep draining
    const int remaining = kMaskQueryWaitMs - TicksBetween(start, TickCount());
    if (remaining > 0 && poll(waitSet, 2, remaining) < 0 && errno != EINTR) {
      FailWithErrno();
      return Wait::kFailed;
    }
  }
}

}  // namespace

int32_t QueryAddressMask(uint32_t target, uint32_t interfaceAddress, ThreadQueue& queue,
                         const std::function<void(bool on)>& receiveLamp, uint32_t* mask) {
  ProbeSocket socket;  // closes itself on every way out
  if (!socket.Open() || !socket.Bind(interfaceAddress, 0)) return LastSocketError();
  for (int attempt = 1; attempt <= kMaskQueryAttempts; ++attempt) {
    if (!socket.SendMaskRequest(target, static_cast<uint16_t>(attempt))) return LastSocketError();
    receiveLamp(true);
    const Wait outcome = AwaitMaskReply(socket, target, queue, mask);
    receiveLamp(false);
    switch (outcome) {
      case Wait::kAnswered: return 0;
      case Wait::kQuit: return 1;
      case Wait::kFailed: return LastSocketError();
      case Wait::kSilent: break;
    }
  }
  return kMaskUnavailable;
}

}  // namespace vireo
