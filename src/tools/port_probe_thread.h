#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "tools/port_probe.h"
#include "workers/thread_queue.h"

// The short-lived thread that probes one port for the dispatcher. It has its
// own quit queue and tells the dispatcher through a shared eventfd when it is
// done, so the dispatcher sleeps until a probe ends, a launch is due or a
// stop arrives.
namespace vireo {

// Becomes readable when a probe thread has finished.
class ProbeCompletion {
 public:
  ProbeCompletion();
  ~ProbeCompletion();
  ProbeCompletion(const ProbeCompletion&) = delete;
  ProbeCompletion& operator=(const ProbeCompletion&) = delete;

  void Notify();
  void Drain();
  int Fd() const { return eventFd_; }

 private:
  int eventFd_ = -1;
};

class PortProbeThread {
 public:
  using Body = void (*)(PortProbe&);

  PortProbeThread(Body body, const PortProbe& probe, std::shared_ptr<ProbeCompletion> completion);
  // Joins a finished thread; one that overran its last wait is let go with
  // the state it still writes to.
  ~PortProbeThread();
  PortProbeThread(const PortProbeThread&) = delete;
  PortProbeThread& operator=(const PortProbeThread&) = delete;

  // False when the platform refuses a thread.
  bool Start();
  bool Finished() const;
  // Valid once Finished().
  const PortProbe& Probe() const;
  void PostQuit();
  // Waits at most timeoutMs for the body to return.
  bool WaitFinished(int timeoutMs);

 private:
  struct State;
  Body body_;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

// Probe threads alive in the process, and the most seen at once since the
// last reset: for the benchmark and the tests.
int LiveProbeThreads();
int PeakProbeThreads();
void ResetPeakProbeThreads();

}  // namespace vireo
