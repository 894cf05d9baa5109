// Writes keys "k0".."k<count-1>" of one section into a settings file, one
// write each, and reports each finished write with one byte on stdout, so a
// test can run it beside another writer or kill it in the middle of a save.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/settings_store.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s INI SECTION COUNT VALUE_BYTES\n", argv[0]);
    return 2;
  }
  const vireo::SettingsStore store(argv[1]);
  const int count = std::atoi(argv[3]);
  const std::string padding(static_cast<std::size_t>(std::atoi(argv[4])), 'v');
  for (int i = 0; i < count; ++i) {
    store.WriteString(argv[2], "k" + std::to_string(i), std::to_string(i) + padding);
    if (::write(STDOUT_FILENO, ".", 1) != 1) return 1;
  }
  return 0;
}
