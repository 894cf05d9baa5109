#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "net/probe_socket.h"

namespace vireo::testing {

// VIREO_LAB_REQUIRED=1 (CI): a test that cannot run fails instead of skipping.
inline bool LabRequired() {
  const char* required = std::getenv("VIREO_LAB_REQUIRED");
  return required != nullptr && std::string(required) == "1";
}

// Fetches until the socket accepts a datagram in this mode, waiting on the
// handle between calls; nothing when the deadline passes or a call fails.
inline std::optional<ProbeReply> AwaitReply(
    ProbeSocket& socket, ClassifyMode mode,
    std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    ProbeReply reply;
    const bool ok = mode == ClassifyMode::kEcho ? socket.ReceiveEchoReply(reply)
                    : mode == ClassifyMode::kMask
                        ? socket.ReceiveMaskReply(reply)
                        : socket.ReceiveUdpError(reply);
    if (!ok) return std::nullopt;
    if (reply.type != kNothingPending) return reply;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd waiting{socket.Handle(), POLLIN, 0};
    poll(&waiting, 1, static_cast<int>(left.count()));
  }
}

// Bytes still queued on a socket.
inline int QueuedBytes(int handle) {
  int queued = -1;
  ioctl(handle, FIONREAD, &queued);
  return queued;
}

}  // namespace vireo::testing
