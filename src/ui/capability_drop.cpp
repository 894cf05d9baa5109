#include "ui/capability_drop.h"

#include <sys/capability.h>
#include <unistd.h>

#include <atomic>

namespace vireo {
namespace {

std::atomic<bool> carried{false};

}  // namespace

bool DropCapabilities() {
  if (geteuid() == 0) return false;
  cap_t none = cap_init();
  if (none != nullptr) {
    cap_set_proc(none);
    cap_free(none);
  }
  cap_reset_ambient();
  cap_t onFile = cap_get_file("/proc/self/exe");
  bool fileHasCapabilities = false;
  if (onFile != nullptr) {
    cap_t empty = cap_init();
    fileHasCapabilities = empty != nullptr && cap_compare(onFile, empty) != 0;
    cap_free(empty);
    cap_free(onFile);
  }
  carried = fileHasCapabilities;
  return fileHasCapabilities;
}

bool ExecutableCarriedCapabilities() { return carried; }

}  // namespace vireo
