// Renders the four settings dialogs, as they open on a first start, into
// PNG files in the folder given on the command line.
#include "settings/mlt_ping_settings_dialog.h"
#include "settings/ping_settings_dialog.h"
#include "settings/port_scan_settings_dialog.h"
#include "settings/troute_settings_dialog.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool Shoot(vireo::SettingsDialog& dialog, const QDir& folder, const char* name) {
  dialog.show();
  QApplication::processEvents();
  const QString path = folder.filePath(QString::fromLatin1(name));
  const bool saved = dialog.grab().save(path, "PNG");
  std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "cannot write",
               qPrintable(path));
  dialog.hide();
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  QTemporaryDir scratch;
  if (!folder.exists() || !scratch.isValid()) {
    std::fprintf(stderr, "no such folder: %s\n", argv[1]);
    return 2;
  }
  // An empty settings file: every dialog shows its defaults.
  const vireo::SettingsStore store(scratch.filePath(QStringLiteral("shots.INI")).toStdString());

  bool ok = true;
  {
    vireo::PingSettingsDialog dialog(store);
    ok &= Shoot(dialog, folder, "settings-ping.png");
  }
  {
    vireo::MltPingSettingsDialog dialog(store);
    ok &= Shoot(dialog, folder, "settings-host-search.png");
  }
  {
    vireo::TrouteSettingsDialog dialog(store);
    ok &= Shoot(dialog, folder, "settings-route-trace.png");
  }
  {
    vireo::PortScanSettingsDialog dialog(store);
    ok &= Shoot(dialog, folder, "settings-service-search.png");
  }
  return ok ? 0 : 1;
}
