#include <cstdio>

#include "ui/capability_drop.h"
#include "ui/main_startup.h"
#include "ui/version_text.h"

int main(int argc, char** argv) {
  // First of all, before Qt loads a plugin or reads a byte from outside.
  vireo::DropCapabilities();
  // Before any application object: it needs no display and no settings.
  if (vireo::IsVersionCommandLine(argc, argv)) {
    std::fputs(vireo::VersionText().c_str(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  return vireo::RunVireo(argc, argv);
}
