#pragma once

#include "settings/help_request.h"
#include "settings/setting_keys.h"
#include "settings/settings_store.h"

class QWidget;

// The settings button's entry points: each runs its dialog modally over the
// main window and returns when the dialog is closed, however it was closed.
namespace vireo {

// hostSearch 0: connection-test settings; any other value: host search.
void ShowPingSettings(QWidget* parent, const SettingsStore& store, int hostSearch,
                      const HelpRequest& help = {});
void ShowTrouteSettings(QWidget* parent, const SettingsStore& store,
                        const HelpRequest& help = {});
void ShowPortScanSettings(QWidget* parent, const SettingsStore& store,
                          const HelpRequest& help = {});
// The dialog that edits the section; false when no dialog does.
bool ShowSectionSettings(QWidget* parent, const SettingsStore& store, std::string_view section,
                         const HelpRequest& help = {});

}  // namespace vireo
