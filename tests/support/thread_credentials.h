// Running part of a test as an ordinary user: the credentials of one thread
// (and of the threads it starts) drop to nobody, while the rest of the test
// process stays root.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace vireo::testing {

inline constexpr unsigned kNobody = 65534;

// The raw system calls change the calling thread only; the C library's
// wrappers would change every thread of the process. Going from root to a
// user with no root id clears every capability. False when not allowed.
inline bool DropThreadToNobody() {
  return syscall(SYS_setgroups, 0, nullptr) == 0 &&
         syscall(SYS_setresgid, kNobody, kNobody, kNobody) == 0 &&
         syscall(SYS_setresuid, kNobody, kNobody, kNobody) == 0;
}

// net.ipv4.ping_group_range of the calling thread's network namespace:
// open to nobody's group, or closed (the kernel's own default "1 0").
inline bool SetPingGroupRange(bool open) {
  std::ofstream range("/proc/sys/net/ipv4/ping_group_range");
  range << (open ? std::to_string(kNobody) + " " + std::to_string(kNobody) : std::string("1 0"));
  range.flush();
  return static_cast<bool>(range);
}

}  // namespace vireo::testing
