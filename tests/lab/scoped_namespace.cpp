#include "lab_network.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace lab {
namespace {

int OpenOrThrow(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  return fd;
}

std::string ErrorText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

ScopedNamespace::ScopedNamespace(const std::string& namespacePath, const std::string& etcFolder) {
  originalNet_ = OpenOrThrow("/proc/thread-self/ns/net", O_RDONLY);
  const int target = open(namespacePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (target < 0 || setns(target, CLONE_NEWNET) != 0) {
    const std::string reason = ErrorText(("cannot enter " + namespacePath).c_str());
    if (target >= 0) close(target);
    close(originalNet_);
    originalNet_ = -1;
    throw std::runtime_error(reason);
  }
  close(target);
  if (etcFolder.empty()) return;

  // The same view `ip netns exec` gives a process: a private mount namespace
  // for this thread, with the host's files bound over /etc.
  try {
    originalCwd_ = OpenOrThrow(".", O_PATH | O_DIRECTORY);
    originalMount_ = OpenOrThrow("/proc/thread-self/ns/mnt", O_RDONLY);
    if (unshare(CLONE_NEWNS) != 0) throw std::runtime_error(ErrorText("unshare(CLONE_NEWNS)"));
    if (mount(nullptr, "/", nullptr, MS_SLAVE | MS_REC, nullptr) != 0) {
      throw std::runtime_error(ErrorText("mount --make-rslave /"));
    }
    if (DIR* folder = opendir(etcFolder.c_str())) {
      std::string failure;
      while (dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string source = etcFolder + "/" + name;
        const std::string target = "/etc/" + name;
        if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
          failure = ErrorText(("bind " + source + " over " + target).c_str());
          break;
        }
      }
      closedir(folder);
      if (!failure.empty()) throw std::runtime_error(failure);
    }
  } catch (...) {
    Leave();
    throw;
  }
}

ScopedNamespace::ScopedNamespace(ScopedNamespace&& other) noexcept
    : originalNet_(other.originalNet_),
      originalMount_(other.originalMount_),
      originalCwd_(other.originalCwd_) {
  other.originalNet_ = other.originalMount_ = other.originalCwd_ = -1;
}

ScopedNamespace& ScopedNamespace::operator=(ScopedNamespace&& other) noexcept {
  if (this != &other) {
    Leave();
    originalNet_ = other.originalNet_;
    originalMount_ = other.originalMount_;
    originalCwd_ = other.originalCwd_;
    other.originalNet_ = other.originalMount_ = other.originalCwd_ = -1;
  }
  return *this;
}

ScopedNamespace::~ScopedNamespace() { Leave(); }

void ScopedNamespace::Leave() noexcept {
  if (originalMount_ >= 0) {
    // Fails with EINVAL while threads started inside are still alive: they
    // share this thread's filesystem context.
    if (setns(originalMount_, CLONE_NEWNS) != 0) {
      std::fprintf(stderr, "lab: cannot leave the lab mount namespace: %s\n", std::strerror(errno));
    }
    close(originalMount_);
    originalMount_ = -1;
  }
  if (originalCwd_ >= 0) {
    if (fchdir(originalCwd_) != 0) {
      std::fprintf(stderr, "lab: cannot restore the working folder: %s\n", std::strerror(errno));
    }
    close(originalCwd_);
    originalCwd_ = -1;
  }
  if (originalNet_ >= 0) {
    if (setns(originalNet_, CLONE_NEWNET) != 0) {
      std::fprintf(stderr, "lab: cannot leave the lab network namespace: %s\n", std::strerror(errno));
    }
    close(originalNet_);
    originalNet_ = -1;
  }
}

}  // namespace lab
