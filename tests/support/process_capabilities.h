// What /proc says about a running program's capabilities.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace vireo::testing {

// The running processes whose executable is this file.
inline std::vector<pid_t> ProcessesOf(const std::filesystem::path& executable) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code gone;
    if (std::filesystem::read_symlink(entry.path() / "exe", gone) == executable) {
      found.push_back(std::stoi(name));
    }
  }
  return found;
}

// The CapPrm and CapEff lines of every thread of the process.
inline std::set<std::string> ThreadCapabilities(pid_t pid) {
  std::set<std::string> lines;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("CapPrm:", 0) == 0 || line.rfind("CapEff:", 0) == 0) lines.insert(line);
    }
  }
  return lines;
}

inline const std::set<std::string> kNoCapability = {"CapEff:\t0000000000000000",
                                                    "CapPrm:\t0000000000000000"};
inline const std::set<std::string> kNetRawOnly = {"CapEff:\t0000000000002000",
                                                  "CapPrm:\t0000000000002000"};

}  // namespace vireo::testing
