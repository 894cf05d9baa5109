#pragma once

#include "settings/settings_dialog.h"

class QCheckBox;
class QRadioButton;

// Host-search settings: section "MltPingSettings", layout 132.
namespace vireo {

class MltPingSettingsDialog : public SettingsDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 132;

  explicit MltPingSettingsDialog(const SettingsStore& store, HelpRequest help = {},
                                 QWidget* parent = nullptr);

 protected:
  void RestoreDefaults() override;
  void Save() override;

 private:
  void Load();

  NumericField* timeout_;
  QRadioButton* hostNetwork_;    // the input names a host of the network
  QRadioButton* networkAddress_; // the input is the network address
  QCheckBox* hideTimeouts_;
  QCheckBox* hideErrors_;
  QCheckBox* nsLookup_;
};

}  // namespace vireo
