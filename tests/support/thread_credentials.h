// Running part of a test as an ordinary user: the credentials of one thread
// (and of the threads it starts) drop to nobody, while the rest of the test
// process stays root.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vireo::testing {

inline constexpr unsigned kNobody = 65534;

// Who runs a probe: root, nobody in a namespace whose ping_group_range
// admits nobody's group, nobody with no right at all, or nobody with the
// ping group closed and vireo-probe installed with the capability
// (support/capable_helper.h).
enum class Rights { kRoot, kPingGroup, kNone, kHelper };

inline const char* RightsName(Rights rights) {
  switch (rights) {
    case Rights::kRoot: return "root";
    case Rights::kPingGroup: return "nobody, ping_group_range open";
    case Rights::kNone: return "nobody, no right at all";
    case Rights::kHelper: return "nobody, ping_group_range closed, vireo-probe with cap_net_raw";
  }
  return "";
}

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

// The shell command that runs `tool args` as nobody, the way a user without
// any right would: setpriv drops to nobody with no capability at all, and
// the tool runs from a copy without the file capability some tools are
// installed with (Debian gives ping and fping cap_net_raw).
inline std::string AsNobody(const std::string& tool, const std::string& args) {
  namespace fs = std::filesystem;
  struct Folder {
    fs::path path = fs::temp_directory_path() / ("vireo-uncapped-" + std::to_string(getpid()));
    ~Folder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  };
  static Folder folder;
  fs::create_directories(folder.path);
  fs::permissions(folder.path, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  std::string found;
  for (const char* dir : {"/usr/bin/", "/usr/sbin/", "/bin/", "/sbin/"}) {
    if (fs::exists(dir + tool)) {
      found = fs::canonical(dir + tool);
      break;
    }
  }
  const fs::path copy = folder.path / tool;
  if (!found.empty() && !fs::exists(copy)) {
    // A plain copy leaves the extended attributes, and the capability, behind.
    fs::copy_file(found, copy);
  }
  return "setpriv --reuid=" + std::to_string(kNobody) + " --regid=" + std::to_string(kNobody) +
         " --clear-groups --bounding-set=-all --inh-caps=-all --no-new-privs " + copy.string() +
         " " + args;
}

}  // namespace vireo::testing
