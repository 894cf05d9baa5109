// Renders the idle main window (or one mode of it) and the program icon to
// PNG files: main_shots <window.png> [mode] [--icons <folder>]
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "ui/cvireo_dlg.h"
#include "ui/dialog_units.h"
#include "ui/images.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vireo"));
  QApplication::setFont(vireo::DialogFont(10));
  const QStringList args = app.arguments();
  const int icons = args.indexOf(QStringLiteral("--icons"));
  if (icons > 0 && icons + 1 < args.size()) {
    QDir folder(args[icons + 1]);
    for (int side : {16, 32, 48, 64, 128, 256}) {
      vireo::ApplicationIconPixmap(side).save(folder.filePath(QStringLiteral("vireo-%1.png").arg(side)));
    }
    return 0;
  }
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: vireo_main_shots <window.png> [mode] | --icons <folder>\n");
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
