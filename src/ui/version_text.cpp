#include "ui/version_text.h"

#include <cstring>

#include "ui/version.h"

namespace vireo {

std::string VersionText() {
  return "vireo " VIREO_VERSION "\n"
         "Copyright (C) 2026 The Vireo authors\n"
         "License GPL-3.0-or-later: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl.html>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

bool IsVersionCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) return true;
  }
  return false;
}

}  // namespace vireo
