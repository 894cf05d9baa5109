#pragma once

#include <mutex>
#include <vector>

#include "workers/thread_queue.h"

// Process-wide: the window has one slot per kind, so reverse host lookups and
// service lookups of all threads take turns.
namespace vireo {

// A lock whose waiters still hear a stop: a thread waiting for its turn
// sleeps on its own queue, which a release or a quit wakes, so a lookup that
// hangs in another thread never holds off the stop of this one.
class LookupTurn {
 public:
  // True once the turn is the caller's; false when a quit came first (the
  // quit is then taken, as QuitRequested takes it).
  bool Take(ThreadQueue& queue);
  void Give();

 private:
  std::mutex mutex_;
  bool taken_ = false;
  std::vector<ThreadQueue*> waiting_;
};

LookupTurn& HostLookupTurn();
LookupTurn& ServiceLookupTurn();

}  // namespace vireo
