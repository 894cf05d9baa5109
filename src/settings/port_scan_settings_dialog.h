#pragma once

#include "settings/settings_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

// Service-search settings: section "PortScanSettings", layout 133. The two
// port fields keep their spins at port - 32767 and are never more than 2999
// apart after the user has set one of them.
namespace vireo {

class PortScanSettingsDialog : public SettingsDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 133;

  explicit PortScanSettingsDialog(const SettingsStore& store, HelpRequest help = {},
                                  QWidget* parent = nullptr);
  ~PortScanSettingsDialog() override;

 protected:
  void RestoreDefaults() override;
  void Save() override;

 private:
  void Load();
  void ShowPort(NumericField& field, int port);
  void FollowTypedPort(NumericField& field);
  void LeavePort(NumericField& field, NumericField& other);
  void StepPort(NumericField& field, NumericField& other, int newPosition);
  void KeepSpan(int setPort, NumericField& other);
  void ShowProtocolState();
  void ShowInquiryState();

  NumericField* startPort_;
  NumericField* endPort_;
  NumericField* testDelay_;
  NumericField* timeout_;
  QRadioButton* tcp_;
  QRadioButton* udp_;
  QCheckBox* onlyKnownPort_;
  QLabel* timeoutLabel_;
  QComboBox* inquiryType_;
  QCheckBox* errorDisplay_;
  QCheckBox* dummyData_;
};

}  // namespace vireo
