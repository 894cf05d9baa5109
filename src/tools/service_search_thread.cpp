#include "tools/service_search_thread.h"

#include <new>
#include <optional>

#include "net/ipv4_address.h"
#include "net/result_code.h"
#include "net/socket_error.h"
#include "net/tick_clock.h"
#include "tools/service_probe_dispatcher.h"
#include "tools/service_row.h"
#include "workers/probe_total.h"

namespace vireo {

ServiceSearchThread::ServiceSearchThread(const SettingsStore& settings, std::string target,
                                         const IpAddress& interfaceAddress)
    : input_(std::move(target)),
      localAddress_(interfaceAddress),
      settings_(ServiceSearchSettings::Read(settings)),
      probeCount_(ServiceProbeCount(settings_.startPort, settings_.endPort)) {
  ProbeTotal.store(probeCount_);
}

ServiceSearchThread::~ServiceSearchThread() = default;

void ServiceSearchThread::PublishResult(const PortResult& result) {
  const int32_t index = produced_.load(std::memory_order_relaxed);
  if (index >= port_scan_settings::kMostPortsPerRun) return;
  results_[index] = result;
  produced_.store(index + 1, std::memory_order_release);
  Queue()->Wake();
}

int32_t ServiceSearchThread::MakeNextRow(bool* madeRow) {
  *madeRow = false;
  if (consumed_ >= produced_.load(std::memory_order_acquire)) return 0;
  const PortResult& entry = results_[consumed_];
  const auto plan = PlanServiceRow(entry, settings_.tcpMode != 0, settings_.showErrors != 0);
  if (plan) {
    const std::string portText = std::to_string(entry.port);
    std::string name;
    std::string description;
    if (plan->open && !LookupServiceInfo(entry.port, &name, &description)) {
      return LastSocketError();
    }
    if (!PostResultRow(plan->state, {portText, name, description, plan->status, {}, {}})) {
      return kResultOutOfMemory;
    }
    *madeRow = true;
  }
  ++consumed_;
  return 0;
}

bool ServiceSearchThread::NextEntryMakesRow() const {
  return PlanServiceRow(results_[consumed_], settings_.tcpMode != 0, settings_.showErrors != 0)
      .has_value();
}

int32_t ServiceSearchThread::RunTool() {
  produced_.store(0);
  consumed_ = 0;
  std::optional<IpAddress> resolved;
  if (!ResolveHost(input_, FamilyForSource(settings_.addressFamily, localAddress_), &resolved)) {
    return LastSocketError();
  }
  if (!resolved) return CheckProbeTarget(kInvalidAddress);
  target_ = *resolved;
  if (target_.IsIPv4()) {
    if (const int32_t rejected = CheckProbeTarget(target_.ipv4())) return rejected;
  } else if (target_.IsUnspecified()) {
    return CheckProbeTarget(kInvalidAddress);
  }
  if (const int32_t rejected = CheckSourceFamily(localAddress_, target_)) return rejected;

  try {
    dispatcher_ = std::make_unique<ProbeDispatcher>(*this);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  if (!dispatcher_->Start()) {
    dispatcher_.reset();
    return kResultThreadStartFailed;
  }

  ThreadQueue& queue = CurrentThreadQueue();
  bool dispatcherRunning = true;
  bool lampOn = false;
  bool rowMade = false;
  uint32_t lastRowTick = 0;
  int32_t result = 0;
  while (dispatcherRunning || consumed_ < produced_.load(std::memory_order_acquire)) {
    if (QuitRequested()) {
      result = kResultStopped;
      break;
    }
    if (dispatcherRunning && dispatcher_->Ended()) {
      dispatcherRunning = false;
      if (dispatcher_->ExitCode() != 0) {
        result = dispatcher_->ExitCode();
        break;
      }
    }
    const bool waiting = produced_.load(std::memory_order_acquire) - consumed_ > 0;
    if (waiting != lampOn) {
      lampOn = waiting;
      SetLamp(kLampWaitingData, lampOn);
    }

    // Entries that make no row are taken at once; rows are paced.
    int timeoutMs = -1;
    if (waiting) {
      const int32_t sinceRow =
          rowMade ? TicksBetween(lastRowTick, TickCount()) : kRowPaceMs;
      if (sinceRow >= kRowPaceMs || !NextEntryMakesRow()) {
        bool made = false;
        result = MakeNextRow(&made);
        if (result != 0) break;
        if (made) {
          rowMade = true;
          lastRowTick = TickCount();
        }
        continue;
      }
      timeoutMs = kRowPaceMs - sinceRow;
    } else if (!dispatcherRunning) {
      continue;
    }
    // Woken early by a new entry, the dispatcher's end or a stop.
    queue.WaitForWake(timeoutMs);
  }

  SetLamp(kLampWaitingData, false);
  dispatcher_->PostQuit();
  dispatcher_->Join();
  dispatcher_.reset();
  return result;
}

}  // namespace vireo
