#include "ui/main_startup.h"

#include <QApplication>
#include <QStandardPaths>

#include <iostream>
#include <system_error>

#include "report/report_options.h"
#include "report/report_run.h"
#include "settings/settings_store.h"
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

int RunVireo(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (IsReportCommandLine(arguments)) {
    // No window, so no display either: a core application only.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vireo"));
    if (ExecutableCarriedCapabilities()) std::cerr << "vireo: " << ReinstallNotice().toStdString() << "\n";
    return RunReport(QCoreApplication::arguments(), SettingsStore(SettingsPath()), CreateModeTool);
  }

  QApplication app(argc, argv);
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
