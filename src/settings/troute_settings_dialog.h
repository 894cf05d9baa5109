#pragma once

#include "settings/settings_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;

// Route-trace settings: section "TrouteSettings", layout 131.
namespace vireo {

class TrouteSettingsDialog : public SettingsDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 131;

  explicit TrouteSettingsDialog(const SettingsStore& store, HelpRequest help = {},
                                QWidget* parent = nullptr);

 protected:
  void RestoreDefaults() override;
  void Save() override;

 private:
  void Load();
  void ShowRetryProtocol();

  NumericField* startHop_;
  NumericField* maxHop_;
  NumericField* timeout_;
  QComboBox* protocol_;
  QLabel* retryProtocol_;
  QCheckBox* nsLookup_;
};

}  // namespace vireo
