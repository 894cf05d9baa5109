#pragma once

#include "settings/settings_dialog.h"

class QCheckBox;

// Connection-test settings: section "PingSettings", layout 130.
namespace vireo {

class PingSettingsDialog : public SettingsDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 130;

  explicit PingSettingsDialog(const SettingsStore& store, HelpRequest help = {},
                              QWidget* parent = nullptr);

 protected:
  void RestoreDefaults() override;
  void Save() override;

 private:
  void Load();

  NumericField* testCount_;
  NumericField* testDelay_;
  NumericField* timeout_;
  NumericField* ttl_;
  NumericField* packetSize_;
  QCheckBox* nsLookup_;
};

}  // namespace vireo
