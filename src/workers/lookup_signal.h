#pragma once

#include <mutex>
#include <vector>

#include "workers/thread_queue.h"

// Tells threads that wait on a lookup that some lookup has completed, so the
// lookup wait blocks instead of polling the window without pause.
namespace vireo {

class LookupSignal {
 public:
  // Wakes every registered waiter.
  void Notify();

  // Registers a thread's queue for the life of one lookup wait. Registering
  // before the first poll means no completion can slip between poll and wait.
  class Waiter {
   public:
    Waiter(LookupSignal& signal, ThreadQueue& queue);
    ~Waiter();
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

   private:
    LookupSignal& signal_;
    ThreadQueue& queue_;
  };

 private:
  std::mutex mutex_;
  std::vector<ThreadQueue*> waiters_;
};

}  // namespace vireo
