#include "tools/port_probe_wait.h"

#include <poll.h>

#include <cerrno>

#include "net/socket_error.h"
#include "net/tick_clock.h"
#include "workers/thread_queue.h"

namespace vireo {

ProbeWait WaitForSocket(int handle, short events, uint32_t startTick, int32_t timeoutMs) {
  const int wakeFd = CurrentThreadQueue().WakeFd();
  for (;;) {
    const int32_t elapsed = TicksBetween(startTick, TickCount());
    if (elapsed >= timeoutMs) return ProbeWait::TimedOut;
    pollfd fds[2] = {{handle, events, 0}, {wakeFd, POLLIN, 0}};
    const int ready = poll(fds, 2, timeoutMs - elapsed);
    if (ready < 0) {
      if (errno == EINTR) continue;
      FailWithErrno();
      return ProbeWait::Failed;
    }
    if (fds[1].revents != 0) return ProbeWait::Quit;
    if (fds[0].revents != 0) return ProbeWait::Ready;
  }
}

}  // namespace vireo
