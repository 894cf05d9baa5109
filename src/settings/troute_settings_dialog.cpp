#include "settings/troute_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace vireo {

using namespace troute_settings;

namespace {

const QString kIcmpEntry = QStringLiteral(" ICMP  ( Internet Control Message Protocol )");
const QString kUdpEntry = QStringLiteral(" UDP   ( User Datagram Protocol )");

const std::vector<SpinAccel> kHopAccel = {{0, 1}, {1, 5}, {2, 10}};

}  // namespace

TrouteSettingsDialog::TrouteSettingsDialog(const SettingsStore& store, HelpRequest help,
                                           QWidget* parent)
    : SettingsDialog(store, kTemplate, QStringLiteral("ルート追跡 動作設定"),
                     239, 151, std::move(help), parent) {
  startHop_ = AddField(1022, {62, 11, 25, 12}, 1025, {89, 11, 18, 12}, kStartHop, kHopAccel);
  maxHop_ = AddField(1023, {62, 27, 25, 12}, 1026, {89, 27, 18, 12}, kMaxHop, kHopAccel);
  timeout_ = AddField(1011, {62, 43, 25, 12}, 1012, {89, 43, 18, 12}, kTimeout,
                      DefaultSpinAccel());
  // The layout's list height counts the dropped-down list; closed, the list
  // is one edit line high.
  protocol_ = AddList(1021, {kIcmpEntry, kUdpEntry}, {46, 74, 174, 12});
  nsLookup_ = AddCheckBox(1028, QStringLiteral("ホスト名の表示 （NS Lookup 実行)"), {11, 119, 124, 10});
  AddAddressFamilyRow(kAddressFamily, {0, 135, 57, 8}, {62, 133, 64, 12});
  AddStandardButtons({143, 10, 40, 14}, {143, 30, 40, 14}, {191, 10, 40, 14}, {191, 30, 40, 14},
                     ButtonOrder::DefaultsFirst);

  const Qt::Alignment right = Qt::AlignRight, left = Qt::AlignLeft;
  AddLabel(0, QStringLiteral("タイムアウト ："), right, {0, 44, 57, 8});
  AddLabel(0, QStringLiteral("開始ホップ ："), right, {7, 13, 50, 8});
  AddLabel(0, QStringLiteral("最大ホップ数 ："), right, {4, 29, 53, 8});
  AddLabel(0, QStringLiteral("ホップ"), left, {109, 30, 21, 8});
  AddLabel(0, QStringLiteral("秒"), left, {109, 46, 13, 8});
  AddLabel(0, QStringLiteral("標準 ："), right, {16, 76, 26, 8});
  AddGroup(QStringLiteral("使用プロトコル"), {9, 61, 221, 51});
  retryProtocol_ = AddSunkenText(1024, {47, 92, 173, 10});
  AddLabel(0, QStringLiteral("再試行 ："), right, {13, 93, 29, 8});

  connect(protocol_, &QComboBox::currentIndexChanged, this,
          &TrouteSettingsDialog::ShowRetryProtocol);
  Load();
}

void TrouteSettingsDialog::Load() {
  ShowStored(*startHop_, ReadKey(kStartHop));
  ShowStored(*maxHop_, ReadKey(kMaxHop));
  ShowStored(*timeout_, ReadKey(kTimeout));
  ShowStored(*protocol_, ReadKey(kProtocol));
  ShowRetryProtocol();
  nsLookup_->setChecked(ReadKey(kNsLookup) != 0);
}

// A retry uses the protocol that is not selected; with none selected the
// ICMP entry is shown.
void TrouteSettingsDialog::ShowRetryProtocol() {
  retryProtocol_->setText(protocol_->currentIndex() == 0 ? kUdpEntry : kIcmpEntry);
}

void TrouteSettingsDialog::RestoreDefaults() {
  startHop_->SetPosition(kStartHop.defaultValue);
  maxHop_->SetPosition(kMaxHop.defaultValue);
  timeout_->SetPosition(kTimeout.defaultValue);
  protocol_->setCurrentIndex(kProtocol.defaultValue);
  ShowRetryProtocol();
  nsLookup_->setChecked(kNsLookup.defaultValue != 0);
}

void TrouteSettingsDialog::Save() {
  WriteKey(kStartHop, startHop_->Position());
  WriteKey(kMaxHop, maxHop_->Position());
  WriteKey(kTimeout, timeout_->Position());
  WriteKey(kProtocol, protocol_->currentIndex());
  WriteKey(kNsLookup, nsLookup_->isChecked() ? 1 : 0);
}

}  // namespace vireo
