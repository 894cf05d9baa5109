#include "settings/ping_settings_dialog.h"

#include <QCheckBox>
#include <QLabel>

namespace vireo {

using namespace ping_settings;

PingSettingsDialog::PingSettingsDialog(const SettingsStore& store, HelpRequest help,
                                       QWidget* parent)
    : SettingsDialog(store, kTemplate, QStringLiteral("接続テスト 動作設定"),
                     195, 129, std::move(help), parent) {
  testCount_ = AddField(1009, {62, 11, 25, 12}, 1010, {89, 11, 18, 12}, kTestCount,
                        {{0, 1}, {1, 10}, {2, 50}, {3, 100}});
  testDelay_ = AddField(1019, {62, 27, 25, 12}, 1020, {89, 27, 18, 12}, kTestDelay,
                        {{0, 1}, {1, 100}, {2, 500}});
  timeout_ = AddField(1011, {62, 43, 25, 12}, 1012, {89, 43, 18, 12}, kTimeout,
                      DefaultSpinAccel());
  ttl_ = AddField(1013, {62, 59, 25, 12}, 1014, {89, 59, 18, 12}, kTtl, DefaultSpinAccel());
  packetSize_ = AddField(1017, {62, 75, 25, 12}, 1018, {89, 75, 18, 12}, kPacketSize,
                         {{0, 4}, {1, 8}, {2, 16}, {3, 64}});
  nsLookup_ = AddCheckBox(1028, QStringLiteral("ホスト名の表示 （NS Lookup 実行)"), {10, 96, 124, 10});
  AddAddressFamilyRow(kAddressFamily, {4, 112, 53, 8}, {62, 110, 64, 12});
  AddStandardButtons({145, 10, 40, 14}, {145, 30, 40, 14}, {145, 50, 40, 14}, {145, 70, 40, 14});

  const Qt::Alignment right = Qt::AlignRight, left = Qt::AlignLeft;
  AddLabel(0, QStringLiteral("タイムアウト ："), right, {4, 44, 53, 8});
  AddLabel(0, QStringLiteral("テスト回数 ："), right, {4, 13, 53, 8});
  AddLabel(0, QStringLiteral("ＴＴＬ ："), right, {17, 61, 40, 8});
  AddLabel(0, QStringLiteral("データサイズ ："), right, {4, 76, 53, 8});
  AddLabel(0, QStringLiteral("テスト間隔 ："), right, {5, 29, 52, 8});
  AddLabel(0, QStringLiteral("バイト"), left, {109, 78, 21, 8});
  AddLabel(0, QStringLiteral("ホップ"), left, {108, 62, 19, 8});
  AddLabel(0, QStringLiteral("ミリ秒"), left, {109, 30, 19, 8});
  AddLabel(0, QStringLiteral("秒"), left, {109, 46, 14, 8});
  AddLabel(0, QStringLiteral("回"), left, {109, 14, 19, 8});

  Load();
}

void PingSettingsDialog::Load() {
  ShowStored(*testCount_, ReadKey(kTestCount));
  ShowStored(*testDelay_, ReadKey(kTestDelay));
  ShowStored(*timeout_, ReadKey(kTimeout));
  ShowStored(*ttl_, ReadKey(kTtl));
  ShowStored(*packetSize_, ReadKey(kPacketSize));
  nsLookup_->setChecked(ReadKey(kNsLookup) != 0);
}

void PingSettingsDialog::RestoreDefaults() {
  testCount_->SetPosition(kTestCount.defaultValue);
  testDelay_->SetPosition(kTestDelay.defaultValue);
  timeout_->SetPosition(kTimeout.defaultValue);
  ttl_->SetPosition(kTtl.defaultValue);
  packetSize_->SetPosition(kPacketSize.defaultValue);
  nsLookup_->setChecked(kNsLookup.defaultValue != 0);
}

void PingSettingsDialog::Save() {
  WriteKey(kTestCount, testCount_->Position());
  WriteKey(kTestDelay, testDelay_->Position());
  WriteKey(kTimeout, timeout_->Position());
  WriteKey(kTtl, ttl_->Position());
  WriteKey(kPacketSize, packetSize_->Position());
  WriteKey(kNsLookup, nsLookup_->isChecked() ? 1 : 0);
}

}  // namespace vireo
