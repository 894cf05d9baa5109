// vireo-probe as an administrator installs it, for tests that run as an
// ordinary user: a copy of the build's helper given cap_net_raw+ep in a
// folder every user may enter (the build tree's own file stays without it,
// so tests of the unprivileged ways beside these find no right there).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "net/helper_channel.h"

#ifndef VIREO_PROBE_HELPER
#error "link the test with the helper's path in VIREO_PROBE_HELPER"
#endif

namespace vireo::testing {

// The folder with the capable copy, made once per test process and removed
// at its end; empty when the copy could not be given the capability (not
// root, or a file system without extended attributes).
inline std::string CapableHelperFolder() {
  namespace fs = std::filesystem;
  struct Folder {
    fs::path path = fs::temp_directory_path() / ("vireo-helper-" + std::to_string(getpid()));
    bool capable = false;
    Folder() {
      std::error_code error;
      fs::create_directories(path, error);
      fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec,
                      error);
      fs::copy_file(VIREO_PROBE_HELPER, path / "vireo-probe", fs::copy_options::overwrite_existing,
                    error);
      capable = !error && std::system(("setcap cap_net_raw+ep " + (path / "vireo-probe").string() +
                                       " 2>/dev/null").c_str()) == 0;
    }
    ~Folder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  };
  static Folder folder;
  return folder.capable ? folder.path.string() : std::string();
}

inline std::string CapableHelper() {
  const std::string folder = CapableHelperFolder();
  return folder.empty() ? folder : folder + "/vireo-probe";
}

// Points this process's probe layers at the capable copy while it lives.
class ScopedCapableHelper {
 public:
  ScopedCapableHelper() : path_(CapableHelper()) { SetProbeHelperPathForTesting(path_); }
  ~ScopedCapableHelper() { SetProbeHelperPathForTesting({}); }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

}  // namespace vireo::testing
