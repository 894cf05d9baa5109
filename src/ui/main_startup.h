#pragma once

#include <filesystem>

// Start-up: the application object, the settings file and the main window;
// the program ends when the window closes.
namespace vireo {

// The INI file: beside the executable in a build tree (when that folder is
// writable), in the user's configuration folder for an installed program.
std::filesystem::path SettingsPathFor(const std::filesystem::path& executable,
                                      const std::filesystem::path& configDir,
                                      const std::filesystem::path& installedBinDir);

int RunVireo(int argc, char** argv);

}  // namespace vireo
