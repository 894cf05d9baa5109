#pragma once

#include <cstdint>
#include <functional>

#include "workers/thread_queue.h"

// The host search's automatic subnet mask: ICMP address mask requests to the
// target from a socket of its own, on the calling (controller) thread.
namespace vireo {

inline constexpr int kMaskQueryAttempts = 5;
inline constexpr int32_t kMaskQueryWaitMs = 1000;

// Up to five requests, each answered within 1000 ms or given up; only a mask
// reply from the target itself counts. 0 and *mask (network order) when
// answered; 1 when `queue` received a quit; 4099 after five silent attempts;
// else the socket error code. `receiveLamp` follows each wait.
int32_t QueryAddressMask(uint32_t target, uint32_t interfaceAddress, ThreadQueue& queue,
                         const std::function<void(bool on)>& receiveLamp, uint32_t* mask);

}  // namespace vireo
