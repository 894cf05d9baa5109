// Renders the idle main window (or one mode of it) to a PNG file:
// main_shots <window.png> [mode]
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "ui/cvireo_dlg.h"
#include "layout/dialog_units.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vireo"));
  QApplication::setFont(vireo::DialogFont(10));
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: vireo_main_shots <window.png> [mode]\n");
    return 2;
  }
  QTemporaryDir settingsDir;
  vireo::SettingsStore settings(settingsDir.filePath(QStringLiteral("vireo.INI")).toStdString());
  settings.WriteInt("Interface", "ecf", 1);
  if (args.size() > 2) settings.WriteInt("Interface", "Mode", args[2].toInt());
  vireo::CVireoDlg dialog(settings, [](const vireo::SettingsStore&, const vireo::ToolParameters&) {
    return static_cast<vireo::CToolThread*>(nullptr);
  });
  dialog.show();
  QTimer::singleShot(300, [&] {
    dialog.grab().save(args[1]);
    dialog.done(0);
    app.quit();
  });
  return app.exec();
}
