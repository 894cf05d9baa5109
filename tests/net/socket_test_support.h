#pragma once

#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "net/probe_layer.h"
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

// The first answer of this mode a probe layer takes within three seconds.
inline std::optional<ProbeReply> AwaitLayerReply(ProbeLayer& layer, ClassifyMode mode) {
  const int wake = eventfd(0, EFD_CLOEXEC);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  std::optional<ProbeReply> answer;
  for (;;) {
    ProbeReply reply;
    if (!layer.Receive(mode, reply)) break;
    if (reply.type != kNothingPending) {
      answer = reply;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    layer.WaitForAnswer(static_cast<int>(left.count()), wake);
  }
  close(wake);
  return answer;
}

// Runs the body on a thread of its own inside a new network namespace whose
// only interface is lo, so no other ICMP traffic of the machine shows up on
// the raw sockets and no probe can leave the machine.
inline std::string RunInPrivateLoopback(const std::function<void()>& body) {
  std::string unavailable;
  std::thread worker([&] {
    if (unshare(CLONE_NEWNET) != 0) {
      unavailable = std::string("cannot create a network namespace: ") +
                    std::strerror(errno);
      return;
    }
    const int control = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    request.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
    const bool up = control >= 0 && ioctl(control, SIOCSIFFLAGS, &request) == 0;
    if (control >= 0) close(control);
    if (!up) {
      unavailable = "cannot bring up lo in the namespace";
      return;
    }
    const int raw = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (raw < 0) {
      unavailable = "raw ICMP sockets need CAP_NET_RAW";
      return;
    }
    close(raw);
    body();
  });
  worker.join();
  return unavailable;
}

#define RUN_IN_PRIVATE_LOOPBACK(...)                                \
  do {                                                               \
    const std::string unavailable_ = testing::RunInPrivateLoopback(__VA_ARGS__); \
    if (!unavailable_.empty()) {                                     \
      if (testing::LabRequired()) FAIL() << unavailable_;                    \
      GTEST_SKIP() << unavailable_;                                  \
    }                                                                \
  } while (false)

// Bytes still queued on a socket.
inline int QueuedBytes(int handle) {
  int queued = -1;
  ioctl(handle, FIONREAD, &queued);
  return queued;
}

}  // namespace vireo::testing
