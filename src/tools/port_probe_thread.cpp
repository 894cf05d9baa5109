#include "tools/port_probe_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace vireo {
namespace {

std::atomic<int> liveProbes{0};
std::atomic<int> peakProbes{0};

void CountProbeStart() {
  const int live = liveProbes.fetch_add(1) + 1;
  int peak = peakProbes.load();
  while (live > peak && !peakProbes.compare_exchange_weak(peak, live)) {
  }
}

}  // namespace

int LiveProbeThreads() { return liveProbes.load(); }
int PeakProbeThreads() { return peakProbes.load(); }
void ResetPeakProbeThreads() { peakProbes.store(liveProbes.load()); }

ProbeCompletion::ProbeCompletion() : eventFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ProbeCompletion::~ProbeCompletion() {
  if (eventFd_ >= 0) close(eventFd_);
}

void ProbeCompletion::Notify() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(eventFd_, &one, sizeof one);
}

void ProbeCompletion::Drain() {
  uint64_t count = 0;
  [[maybe_unused]] const ssize_t got = read(eventFd_, &count, sizeof count);
}

struct PortProbeThread::State {
  ThreadQueue queue;
  PortProbe probe;
  std::shared_ptr<ProbeCompletion> completion;
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;
};

PortProbeThread::PortProbeThread(Body body, const PortProbe& probe,
                                 std::shared_ptr<ProbeCompletion> completion)
    : body_(body), state_(std::make_shared<State>()) {
  state_->probe = probe;
  state_->completion = std::move(completion);
}

PortProbeThread::~PortProbeThread() {
  if (!thread_.joinable()) return;
  if (Finished()) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

bool PortProbeThread::Start() {
  CountProbeStart();
  try {
    thread_ = std::thread([body = body_, state = state_] {
      SetCurrentThreadQueue(&state->queue);
      body(state->probe);
      SetCurrentThreadQueue(nullptr);
      {
        std::lock_guard lock(state->mutex);
        state->finished = true;
      }
      state->ended.notify_all();
      liveProbes.fetch_sub(1);
      state->completion->Notify();
    });
  } catch (const std::system_error&) {
    liveProbes.fetch_sub(1);
    return false;
  }
  return true;
}

bool PortProbeThread::Finished() const {
  std::lock_guard lock(state_->mutex);
  return state_->finished;
}

const PortProbe& PortProbeThread::Probe() const { return state_->probe; }

void PortProbeThread::PostQuit() { state_->queue.PostQuit(); }

bool PortProbeThread::WaitFinished(int timeoutMs) {
  std::unique_lock lock(state_->mutex);
  return state_->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [&] { return state_->finished; });
}

}  // namespace vireo
