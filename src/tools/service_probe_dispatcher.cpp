#include "tools/service_probe_dispatcher.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "net/icmp_packet.h"
#include "net/probe_reply.h"
#include "net/probe_layer.h"
#include "net/result_code.h"
#include "net/socket_error.h"
#include "net/tick_clock.h"
#include "tools/port_probe.h"
#include "tools/service_search_thread.h"

namespace vireo {
namespace {

constexpr int kEchoCount = 3;
constexpr int kEchoSpacingMs = 200;
constexpr int kProbeQuitWaitMs = 10000;

// Blocks on the two descriptors until one is readable or timeoutMs pass
// (negative: no limit).
void PollReadable(int first, int second, int timeoutMs) {
  pollfd fds[2] = {{first, POLLIN, 0}, {second, POLLIN, 0}};
  while (poll(fds, 2, timeoutMs) < 0 && errno == EINTR) {
  }
}

}  // namespace

ProbeDispatcher::ProbeDispatcher(ServiceSearchThread& search)
    : search_(search),
      thread_([this] {
        const int32_t result = Run();
        exitCode_ = result;
        ended_.store(true, std::memory_order_release);
        search_.Queue()->Wake();
        return result;
      }),
      completion_(std::make_shared<ProbeCompletion>()) {}

ProbeDispatcher::~ProbeDispatcher() {
  thread_.PostQuit();
  thread_.Join();
}

bool ProbeDispatcher::Start() {
  // Without the completion descriptor the loop could not sleep between events.
  return completion_->Fd() >= 0 && thread_.Start();
}

int32_t ProbeDispatcher::Run() {
  const int32_t result = CheckReachability();
  return result != 0 ? result : ProbeLoop();
}

int32_t ProbeDispatcher::CheckReachability() {
  const IpAddress& target = search_.target_;
  const int32_t timeoutMs = search_.settings_.timeoutMs;
  const uint16_t sequence = static_cast<uint16_t>(search_.ThreadId() & 0xFFFF);
  const int wakeFd = CurrentThreadQueue().WakeFd();

  const std::unique_ptr<ProbeLayer> layer = MakeProbeLayer();
  const int32_t openCode =
      layer->Open(ProbeUse::kEcho, BindAddressFor(search_.localAddress_, target));
  // Where no ICMP socket may be opened the host cannot be confirmed, which
  // is what the question is for: the port probes themselves need no ICMP.
  if (openCode == kWsaAccessDenied) return AskToContinue(kNoEchoRightReason);
  if (openCode != 0) return openCode;

  search_.SetLamp(kLampSend, true);
  for (int i = 0; i < kEchoCount; ++i) {
    // A stop cuts the pause short; the wait below then takes it.
    if (i > 0) layer->Sleep(kEchoSpacingMs, wakeFd);
    if (!layer->SendEcho(target, kMaxTtl, sequence, 0)) {
      const int32_t error = LastSocketError();
      search_.SetLamp(kLampSend, false);
      return error;
    }
  }
  search_.SetLamp(kLampSend, false);
  search_.SetLamp(kLampReceive, true);

  const uint32_t startTick = TickCount();
  bool clean = false;
  for (;;) {
    if (search_.QuitRequested()) {
      search_.SetLamp(kLampReceive, false);
      return kResultStopped;
    }
    ProbeReply reply;
    if (!layer->Receive(ClassifyMode::kEcho, reply)) {
      const int32_t error = LastSocketError();
      search_.SetLamp(kLampReceive, false);
      return error;
    }
    if (reply.type != kNothingPending) {
      if (reply.responder == target && reply.sequence == sequence) {
        clean = reply.type == kIcmpEchoReply;
        break;
      }
      continue;
    }
    const int32_t elapsed = TicksBetween(startTick, TickCount());
    if (elapsed > timeoutMs) break;
    // At least a millisecond, so that the wait ends past the timeout.
    layer->WaitForAnswer(std::max(1, MillisecondsLeft(timeoutMs, elapsed)), wakeFd);
  }
  layer->Close();
  search_.SetLamp(kLampReceive, false);
  return clean ? 0 : AskToContinue(0);
}

int32_t ProbeDispatcher::AskToContinue(int32_t reasonId) {
  return search_.Owner()->AskYesNo(search_.ThreadId(), kContinueQuestion, reasonId) ? 0 : 1;
}

int ProbeDispatcher::FreeSlot() const {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!slots_[slot]) return slot;
  }
  return -1;
}

int32_t ProbeDispatcher::ReapFinished() {
  int32_t reaped = 0;
  for (auto& slot : slots_) {
    if (!slot || !slot->Finished()) continue;
    const PortProbe& probe = slot->Probe();
    search_.PublishResult(PortResult{probe.port, probe.error, probe.icmpInfo});
    slot.reset();
    ++reaped;
  }
  return reaped;
}

int32_t ProbeDispatcher::Launch(int slot, uint16_t port) {
  const ServiceSearchSettings& settings = search_.settings_;
  search_.SetLamp(kLampSend, true);
  PortProbe probe;
  probe.localAddress = BindAddressFor(search_.localAddress_, search_.target_);
  probe.timeoutMs = settings.timeoutMs;
  probe.target = search_.target_;
  probe.port = port;
  probe.oneByteDatagram = settings.oneByteDatagram != 0 ? 1 : 0;
  std::unique_ptr<PortProbeThread> thread;
  try {
    thread = std::make_unique<PortProbeThread>(
        settings.tcpMode != 0 ? &TcpConnectProbe : &UdpPortProbe, probe, completion_);
  } catch (const std::bad_alloc&) {
    search_.SetLamp(kLampSend, false);
    return kResultOutOfMemory;
  }
  if (!thread->Start()) {
    search_.SetLamp(kLampSend, false);
    return kResultThreadStartFailed;
  }
  slots_[slot] = std::move(thread);
  search_.SetLamp(kLampSend, false);
  return 0;
}

void ProbeDispatcher::WaitForEvent(int timeoutMs) {
  PollReadable(CurrentThreadQueue().WakeFd(), completion_->Fd(), timeoutMs);
  completion_->Drain();
}

int32_t ProbeDispatcher::ProbeLoop() {
  const ServiceSearchSettings& settings = search_.settings_;
  const int32_t total = search_.probeCount_;
  const int32_t direction = settings.endPort >= settings.startPort ? 1 : -1;
  const bool onlyKnown = settings.inquiryType != port_scan_settings::kNoInquiry && settings.onlyKnownPorts != 0;
  int32_t offset = 0;
  int32_t finished = 0;
  int32_t skipped = 0;
  uint32_t lastLaunch = 0;
  bool launched = false;
  int32_t result = 0;

  search_.SetLamp(kLampReceive, true);
  while (total > 0 && finished + skipped < total) {
    if (search_.QuitRequested()) {
      result = kResultStopped;
      break;
    }
    finished += ReapFinished();

    bool skippedPort = false;
    const int slot = FreeSlot();
    const bool launchDue =
        !launched || TimedOut(lastLaunch, TickCount(), settings.testDelayMs);
    if (std::abs(offset) < total && launchDue && slot >= 0) {
      const auto port =
          static_cast<uint16_t>((static_cast<int64_t>(settings.startPort) + offset) & 0xFFFF);
      if (onlyKnown) {
        std::string name;
        if (!search_.LookupServiceInfo(port, &name, nullptr)) {
          result = LastSocketError();
          break;
        }
        skippedPort = name == kUnknownName;
      }
      if (skippedPort) {
        ++skipped;
      } else {
        result = Launch(slot, port);
        if (result != 0) break;
        lastLaunch = TickCount();
        launched = true;
      }
      offset += direction;
    }
    if (finished + skipped >= total) break;

    // Sleep until a probe ends, the next launch is due, or a stop.
    int timeoutMs = -1;
    if (skippedPort) {
      timeoutMs = 0;
    } else if (std::abs(offset) < total && FreeSlot() >= 0) {
      timeoutMs = MillisecondsLeft(settings.testDelayMs, TicksBetween(lastLaunch, TickCount()));
    }
    WaitForEvent(timeoutMs);
  }
  search_.SetLamp(kLampReceive, false);
  if (result != 0) StopProbes();
  return result;
}

void ProbeDispatcher::StopProbes() {
  for (auto& slot : slots_) {
    if (slot) slot->PostQuit();
  }
  for (auto& slot : slots_) {
    if (!slot) continue;
    slot->WaitFinished(kProbeQuitWaitMs);
    slot.reset();
  }
}

}  // namespace vireo
