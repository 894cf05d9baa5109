#include "settings/settings_launchers.h"

#include "settings/mlt_ping_settings_dialog.h"
#include "settings/ping_settings_dialog.h"
#include "settings/port_scan_settings_dialog.h"
#include "settings/troute_settings_dialog.h"

namespace vireo {

void ShowPingSettings(QWidget* parent, const SettingsStore& store, int hostSearch,
                      const HelpRequest& help) {
  if (hostSearch == 0) {
    PingSettingsDialog dialog(store, help, parent);
    dialog.exec();
  } else {
    MltPingSettingsDialog dialog(store, help, parent);
    dialog.exec();
  }
}

void ShowTrouteSettings(QWidget* parent, const SettingsStore& store, const HelpRequest& help) {
  TrouteSettingsDialog dialog(store, help, parent);
  dialog.exec();
}

void ShowPortScanSettings(QWidget* parent, const SettingsStore& store, const HelpRequest& help) {
  PortScanSettingsDialog dialog(store, help, parent);
  dialog.exec();
}

}  // namespace vireo
