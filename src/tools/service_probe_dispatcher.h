#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "tools/port_probe_thread.h"
#include "workers/worker_thread.h"

// The service search's secondary thread: checks that the host answers echo
// (asking question 1030 when it does not), then launches one probe thread per
// port, in port order, at least "TestDelay" apart and at most 32 at a time,
// and queues each finished probe's outcome for the tool thread.
namespace vireo {

class ServiceSearchThread;

class ProbeDispatcher {
 public:
  static constexpr int kSlotCount = 32;

  explicit ProbeDispatcher(ServiceSearchThread& search);
  ~ProbeDispatcher();  // asks a running dispatcher to quit and joins it
  ProbeDispatcher(const ProbeDispatcher&) = delete;
  ProbeDispatcher& operator=(const ProbeDispatcher&) = delete;

  bool Start();
  // True once the body has returned; ExitCode() is then its result.
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  int32_t ExitCode() const { return exitCode_; }
  void PostQuit() { thread_.PostQuit(); }
  int32_t Join() { return thread_.Join(); }

 private:
  int32_t Run();
  // 0 when the host answered or the user chose to go on; 1 when declined or
  // stopped; else the socket error.
  int32_t CheckReachability();
  // Question 1030: 0 to go on, 1 when declined.
  // reasonId: the line saying why the host could not be confirmed; 0 when
  // the question itself says it (the echoes went unanswered).
  int32_t AskToContinue(int32_t reasonId);
  int32_t ProbeLoop();
  // Queues every finished slot's outcome, in slot order; returns how many.
  int32_t ReapFinished();
  // Launches the probe of this port in the lowest free slot; 9997 when no
  // thread could be started.
  int32_t Launch(int slot, uint16_t port);
  int FreeSlot() const;
  // After a failure or a stop: ask every probe to quit and wait for it.
  void StopProbes();
  // Blocks until a probe ends, timeoutMs pass (negative: no limit) or a
  // quit is queued for this thread.
  void WaitForEvent(int timeoutMs);

  ServiceSearchThread& search_;
  WorkerThread thread_;
  std::atomic<bool> ended_{false};
  int32_t exitCode_ = 0;  // written before ended_ is raised
  std::shared_ptr<ProbeCompletion> completion_;
  std::array<std::unique_ptr<PortProbeThread>, kSlotCount> slots_;
};

}  // namespace vireo
