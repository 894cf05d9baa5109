#include "ui/main_startup.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <unistd.h>

#include <cstdio>

#include <iostream>
#include <system_error>

#include "report/report_options.h"
#include "report/report_run.h"
#include "settings/settings_store.h"
#include "text/string_table.h"
#include "ui/capability_drop.h"
#include "ui/cvireo_dlg.h"
#include "layout/dialog_units.h"
#include "ui/images.h"
#include "ui/main_message.h"
#include "ui/main_tool_factory.h"
#include "ui/qt_translations.h"

#ifndef VIREO_INSTALLED_BINDIR
#define VIREO_INSTALLED_BINDIR ""
#endif

namespace vireo {
namespace {

// The lines said before the window would open, and their status: that of a
// bad command line.
constexpr int32_t kNoDisplayMessage = 4140;
constexpr int32_t kUnknownArgumentMessage = 4141;
constexpr int kBadCommandLine = 2;

}  // namespace

std::filesystem::path SettingsPathFor(const std::filesystem::path& executable,
                                      const std::filesystem::path& configDir,
                                      const std::filesystem::path& installedBinDir) {
  std::error_code error;
  const auto folder = std::filesystem::weakly_canonical(executable.parent_path(), error);
  const auto installed = std::filesystem::weakly_canonical(installedBinDir, error);
  if (!installedBinDir.empty() && !error && folder == installed) {
    // An installed program shares its folder with others' programs (and
    // ~/.local/bin is writable): its settings are the user's.
    std::filesystem::create_directories(configDir, error);
    return configDir / executable.filename().replace_extension(".INI");
  }
  return ChooseSettingsPath(executable, configDir);
}

namespace {

std::filesystem::path SettingsPath() {
  const std::filesystem::path executable = QCoreApplication::applicationFilePath().toStdString();
  const std::filesystem::path configDir =
      QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString();
  return SettingsPathFor(executable, configDir, VIREO_INSTALLED_BINDIR);
}

}  // namespace

bool DisplayAvailable(const QStringList& arguments, const QProcessEnvironment& environment) {
  QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == QLatin1String("-platform") || arguments[i] == QLatin1String("--platform")) {
      platform = i + 1 < arguments.size() ? arguments[i + 1] : QString();
    }
  }
  // "xcb:option" or "wayland;xcb": the first plugin named, without options.
  platform = platform.section(u';', 0, 0).section(u':', 0, 0).trimmed();
  const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
  const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
  if (platform.isEmpty()) return x11 || wayland;
  if (platform == QLatin1String("xcb")) return x11;
  if (platform.startsWith(QLatin1String("wayland"))) return wayland;
  // offscreen, minimal, vnc, eglfs, linuxfb: Qt needs no display server.
  return true;
}

namespace {

void PrintLine(const std::string& text) {
  std::fputs((text + "\n").c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

int RunVireo(int argc, char** argv) {
  // The report mode handles Ctrl+C and SIGTERM from here on; the window
  // gets them back below.
  const int stopFd = BlockStopSignals();
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (IsReportCommandLine(arguments)) {
    // No window, so no display either: a core application only.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vireo"));
    if (ExecutableCarriedCapabilities()) std::cerr << "vireo: " << ReinstallNotice().toStdString() << "\n";
    const int status =
        RunReport(QCoreApplication::arguments(), SettingsStore(SettingsPath()), CreateModeTool, stopFd);
    if (stopFd >= 0) ::close(stopFd);
    return status;
  }
  UnblockStopSignals(stopFd);
  // Without a display Qt would abort the program.
  if (!DisplayAvailable(arguments, QProcessEnvironment::systemEnvironment())) {
    PrintLine(MessageTextForId(kNoDisplayMessage));
    return kBadCommandLine;
  }

  QApplication app(argc, argv);
  // Qt took its own options (-platform, -style, ...); the window takes none.
  if (const QStringList left = QCoreApplication::arguments().mid(1); !left.isEmpty()) {
    PrintLine(QString::fromStdString(MessageTextForId(kUnknownArgumentMessage)).arg(left.front()).toStdString());
    return kBadCommandLine;
  }
  QApplication::setApplicationName(QStringLiteral("Vireo"));
  QApplication::setDesktopFileName(QStringLiteral("vireo"));
  // The main window hands on every size after its first paint.
  QApplication::setWindowIcon(SmallApplicationIcon());
  QApplication::setFont(DialogFont(10));
  InstallQtTranslations(app);

  // There is no socket library to start on Linux: the kernel's sockets are
  // always there, so the version check has nothing to test. Missing rights
  // for raw sockets show up per run, as the access error of that run.
  SettingsStore settings(SettingsPath());

  CVireoDlg dialog(settings, CreateModeTool);
  ReportSettingsFailure(settings, &dialog);
  if (ExecutableCarriedCapabilities()) ReportReinstallNeeded(&dialog);
  QObject::connect(&dialog, &QDialog::finished, &app, &QApplication::quit);
  dialog.show();
  return app.exec() == 0 ? 0 : 1;
}

}  // namespace vireo
