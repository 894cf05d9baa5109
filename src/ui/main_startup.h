#pragma once

#include <QProcessEnvironment>
#include <QStringList>

#include <filesystem>

// Start-up: the application object, the settings file and the main window;
// the program ends when the window closes.
namespace vireo {

// The INI file: beside the executable in a build tree (when that folder is
// writable), in the user's configuration folder for an installed program.
std::filesystem::path SettingsPathFor(const std::filesystem::path& executable,
                                      const std::filesystem::path& configDir,
                                      const std::filesystem::path& installedBinDir);

// Whether the window can open: Qt's platform (-platform, else
// QT_QPA_PLATFORM) is one that needs no display server, or the display
// server it needs (DISPLAY for xcb, WAYLAND_DISPLAY for wayland, either when
// none is named) is set.
bool DisplayAvailable(const QStringList& arguments, const QProcessEnvironment& environment);

int RunVireo(int argc, char** argv);

}  // namespace vireo
