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

bool ShowSectionSettings(QWidget* parent, const SettingsStore& store, std::string_view section,
                         const HelpRequest& help) {
  if (section == ping_settings::kSection) {
    ShowPingSettings(parent, store, 0, help);
  } else if (section == mlt_ping_settings::kSection) {
    ShowPingSettings(parent, store, 1, help);
  } else if (section == troute_settings::kSection) {
    ShowTrouteSettings(parent, store, help);
  } else if (section == port_scan_settings::kSection) {
    ShowPortScanSettings(parent, store, help);
  } else {
    return false;
  }
  return true;
}

}  // namespace vireo
