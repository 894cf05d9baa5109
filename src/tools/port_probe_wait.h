#pragma once

#include <cstdint>

// The probes' one wait: a socket event, the probe's deadline or the quit
// request of the calling thread, whichever comes first.
namespace vireo {

enum class ProbeWait { Ready, TimedOut, Quit, Failed };

// Waits for `events` on handle until timeoutMs have passed since startTick
// (tick clock). Failed leaves the socket error set.
ProbeWait WaitForSocket(int handle, short events, uint32_t startTick, int32_t timeoutMs);

}  // namespace vireo
