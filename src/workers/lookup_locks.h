#pragma once

#include <mutex>

// Process-wide: the window has one slot per kind, so reverse host lookups and
// service lookups of all threads take turns.
namespace vireo {

std::mutex& HostLookupLock();
std::mutex& ServiceLookupLock();

}  // namespace vireo
