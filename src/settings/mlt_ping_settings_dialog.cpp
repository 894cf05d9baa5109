#include "settings/mlt_ping_settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

namespace vireo {

using namespace mlt_ping_settings;

MltPingSettingsDialog::MltPingSettingsDialog(const SettingsStore& store, HelpRequest help,
                                             QWidget* parent)
    : SettingsDialog(store, kTemplate, QStringLiteral("ホスト検索 動作設定"),
                     203, 135, std::move(help), parent) {
  timeout_ = AddField(1011, {62, 11, 25, 12}, 1012, {89, 11, 18, 12}, kTimeout,
                      DefaultSpinAccel());
  hostNetwork_ = AddRadio(1041, QStringLiteral("指定したホストが属するネットワーク"), {15, 43, 123, 9});
  networkAddress_ =
      AddRadio(1042, QStringLiteral("直接ネットワークアドレスを指定する"), {15, 55, 124, 8});
  auto* form = new QButtonGroup(this);
  form->addButton(hostNetwork_);
  form->addButton(networkAddress_);
  hideTimeouts_ = AddCheckBox(1030, QStringLiteral("タイムアウトは表示しない"), {10, 76, 124, 10});
  hideErrors_ = AddCheckBox(1029, QStringLiteral("エラー応答は表示しない"), {10, 89, 124, 10});
  nsLookup_ = AddCheckBox(1028, QStringLiteral("ホスト名の表示 （NS Lookup 実行)"), {10, 102, 124, 10});
  AddAddressFamilyRow(kAddressFamily, {0, 118, 57, 8}, {62, 116, 64, 12});
  AddStandardButtons({152, 10, 40, 14}, {152, 30, 40, 14}, {152, 50, 40, 14}, {152, 70, 40, 14});
  AddLabel(0, QStringLiteral("タイムアウト ："), Qt::AlignRight, {0, 13, 57, 8});
  AddLabel(0, QStringLiteral("秒"), Qt::AlignLeft, {109, 14, 11, 8});
  AddGroup(QStringLiteral("ネットワーク指定方法"), {10, 30, 132, 39});

  Load();
}

void MltPingSettingsDialog::Load() {
  ShowStored(*timeout_, ReadKey(kTimeout));
  const bool hostForm = ReadKey(kHostForm) != 0;
  hostNetwork_->setChecked(hostForm);
  networkAddress_->setChecked(!hostForm);
  hideErrors_->setChecked(ReadKey(kErrorDisplay) == 0);
  hideTimeouts_->setChecked(ReadKey(kTimeoutDisplay) == 0);
  nsLookup_->setChecked(ReadKey(kNsLookup) != 0);
}

void MltPingSettingsDialog::RestoreDefaults() {
  timeout_->SetPosition(kTimeout.defaultValue);
  hostNetwork_->setChecked(kHostForm.defaultValue != 0);
  networkAddress_->setChecked(kHostForm.defaultValue == 0);
  hideErrors_->setChecked(kErrorDisplay.defaultValue == 0);
  hideTimeouts_->setChecked(kTimeoutDisplay.defaultValue == 0);
  nsLookup_->setChecked(kNsLookup.defaultValue != 0);
}

void MltPingSettingsDialog::Save() {
  WriteKey(kTimeout, timeout_->Position());
  WriteKey(kHostForm, hostNetwork_->isChecked() ? 1 : 0);
  WriteKey(kErrorDisplay, hideErrors_->isChecked() ? 0 : 1);
  WriteKey(kTimeoutDisplay, hideTimeouts_->isChecked() ? 0 : 1);
  WriteKey(kNsLookup, nsLookup_->isChecked() ? 1 : 0);
}

}  // namespace vireo
