#include "ui/capability_drop.h"
#include "ui/main_startup.h"

int main(int argc, char** argv) {
  // First of all, before Qt loads a plugin or reads a byte from outside.
  vireo::DropCapabilities();
  return vireo::RunVireo(argc, argv);
}
