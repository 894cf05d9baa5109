#pragma once

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "net/datagram_classifier.h"
#include "net/socket_error.h"
#include "net/tick_clock.h"
#include "net/probe_layer.h"

// A probe layer whose answers come from a script, on a clock that only the
// script moves: waiting for an answer jumps to the moment it is due, a silent
// wait jumps to its deadline. Runs take no real time, and the times in the
// rows are exact. Every engine can be driven by it, through the constructor
// (route trace) or the process-wide factory (ScopedScriptedLayers).
namespace vireo::testing {

// The test clock behind TickCount() while a ScriptedClock lives.
class ScriptedClock {
 public:
  explicit ScriptedClock(uint32_t start) {
    now_.store(start);
    SetTickSourceForTesting([] { return now_.load(); });
  }
  ~ScriptedClock() { SetTickSourceForTesting(nullptr); }
  static uint32_t Now() { return now_.load(); }
  static void Set(uint32_t tick) { now_.store(tick); }

 private:
  static inline std::atomic<uint32_t> now_{0};
};

// One probe as it left the client.
struct SentProbe {
  bool icmp = true;
  int ttl = 0;
  uint32_t sequence = 0;  // ICMP: echo (or mask) sequence
  uint16_t port = 0;      // UDP: destination port
  uint32_t length = 0;    // payload bytes
  uint32_t tick = 0;
  IpAddress destination;
  bool mask = false;         // an address mask request
};

// An answer a probe provokes: seen after delayMs by the receive call of its
// mode (an echo-mode receive drains and drops UDP-mode answers, and the other
// way round, as the raw socket's classification does). Its round trip is
// delayMs milliseconds and extraUs microseconds.
struct ScriptedAnswer {
  uint32_t delayMs = 0;
  ClassifyMode mode = ClassifyMode::kEcho;
  ProbeReply reply;
  uint32_t extraUs = 0;
};

struct ProbeScript {
  std::function<std::vector<ScriptedAnswer>(const SentProbe&)> respond;
  // The way the system allows: a use it cannot serve fails to open with
  // 10013, as the kernel's layer does; without echo the trace goes by UDP.
  ProbeWay way = ProbeWay::kRaw;
  int32_t openError = 0;  // Open fails with this code
  int sendToFail = -1;    // index of the send that fails, with sendError
  int32_t sendError = 0;
  uint16_t localPort = 40001;
  // A wait with nothing due blocks for real until the quit wakes it.
  bool blockWhenSilent = false;

  std::vector<SentProbe> Sent() const {
    std::lock_guard lock(mutex);
    return sent;
  }
  std::vector<ProbeUse> Opened() const {
    std::lock_guard lock(mutex);
    return opened;
  }
  bool closed = false;

  mutable std::mutex mutex;
  std::vector<SentProbe> sent;
  std::vector<ProbeUse> opened;  // every successful Open, in order
};

class ScriptedProbeLayer : public ProbeLayer {
 public:
  explicit ScriptedProbeLayer(std::shared_ptr<ProbeScript> script) : script_(std::move(script)) {}

  int32_t Open(ProbeUse use, const IpAddress&) override {
    const ProbeWay way = script_->way;
    const bool refused = (use == ProbeUse::kMask && way != ProbeWay::kRaw) ||
                         (use == ProbeUse::kEcho && way == ProbeWay::kUdpOnly);
    if (refused) return 10013;
    if (script_->openError != 0) return script_->openError;
    std::lock_guard lock(script_->mutex);
    script_->opened.push_back(use);
    return 0;
  }
  ProbeWay Way() const override { return script_->way; }
  uint16_t UdpLocalPort() const override { return script_->localPort; }

  bool SendEcho(const IpAddress& target, int ttl, uint16_t sequence,
                uint32_t payloadLength) override {
    if (script_->way == ProbeWay::kUdpOnly) {
      SetLastSocketError(10013);
      return false;
    }
    return Send({true, ttl, sequence, 0, payloadLength, ScriptedClock::Now(), target});
  }
  bool SendMaskRequest(uint32_t target, uint16_t sequence) override {
    return Send({true, 255, sequence, 0, 0, ScriptedClock::Now(), target, true});
  }
  bool SendUdpProbe(const IpAddress& target, uint16_t port, int ttl, uint32_t length) override {
    return Send({false, ttl, 0, port, length, ScriptedClock::Now(), target});
  }

  void WaitForAnswer(int timeoutMs, int wakeFd) override {
    if (Readable(wakeFd, 0)) return;
    const uint32_t now = ScriptedClock::Now();
    if (pending_.empty() && (script_->blockWhenSilent || timeoutMs < 0)) {
      Readable(wakeFd, -1);
      return;
    }
    uint32_t next = now + static_cast<uint32_t>(timeoutMs);
    for (const Pending& p : pending_) {
      if (TicksBetween(p.due, next) > 0) next = p.due;
    }
    if (TicksBetween(now, next) > 0) ScriptedClock::Set(next);
  }
  void Sleep(int timeoutMs, int wakeFd) override {
    if (!Readable(wakeFd, 0)) ScriptedClock::Set(ScriptedClock::Now() + timeoutMs);
  }
  void Close() override {
    std::lock_guard lock(script_->mutex);
    script_->closed = true;
  }

 private:
  struct Pending {
    uint32_t due;
    ScriptedAnswer answer;
  };

  static bool Readable(int fd, int timeoutMs) {
    pollfd watched{fd, POLLIN, 0};
    return poll(&watched, 1, timeoutMs) > 0;
  }

  bool Send(const SentProbe& probe) {
    int index = 0;
    {
      std::lock_guard lock(script_->mutex);
      index = static_cast<int>(script_->sent.size());
      script_->sent.push_back(probe);
    }
    if (index == script_->sendToFail) {
      SetLastSocketError(script_->sendError);
      return false;
    }
    if (script_->respond) {
      for (const ScriptedAnswer& answer : script_->respond(probe)) {
        pending_.push_back({probe.tick + answer.delayMs, answer});
      }
      std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
        return TicksBetween(b.due, a.due) < 0;
      });
    }
    return true;
  }

  // Takes due answers in order: those of the other mode are dropped, the
  // first of this mode is returned.
  bool Receive(ClassifyMode mode, ProbeReply& reply) override {
    reply = ProbeReply{};
    const uint32_t now = ScriptedClock::Now();
    while (!pending_.empty() && TicksBetween(pending_.front().due, now) >= 0) {
      const Pending due = pending_.front();
      pending_.erase(pending_.begin());
      if (due.answer.mode == mode) {
        reply = due.answer.reply;
        reply.rttUs = static_cast<int64_t>(due.answer.delayMs) * 1000 + due.answer.extraUs;
        return true;
      }
    }
    reply.type = kNothingPending;
    return true;
  }

  std::shared_ptr<ProbeScript> script_;
  std::vector<Pending> pending_;
};

// While it lives, every layer the engines make is a ScriptedProbeLayer on
// this script.
class ScopedScriptedLayers {
 public:
  explicit ScopedScriptedLayers(std::shared_ptr<ProbeScript> script) {
    SetProbeLayerFactoryForTesting(
        [script] { return std::make_unique<ScriptedProbeLayer>(script); });
  }
  ~ScopedScriptedLayers() { SetProbeLayerFactoryForTesting(nullptr); }
  ScopedScriptedLayers(const ScopedScriptedLayers&) = delete;
  ScopedScriptedLayers& operator=(const ScopedScriptedLayers&) = delete;
};

}  // namespace vireo::testing
