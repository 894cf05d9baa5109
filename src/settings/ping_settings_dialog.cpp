#include "settings/ping_settings_dialog.h"

#include <QCheckBox>
#include <QLabel>

namespace vireo {
namespace {

constexpr int kTestCount = 10, kTestDelay = 500, kTimeout = 5, kTtl = 64, kPacketSize = 0,
              kNsLookup = 1;

}  // namespace

PingSettingsDialog::PingSettingsDialog(const SettingsStore& store, HelpRequest help,
                                       QWidget* parent)
    : SettingsDialog(store, "PingSettings", kTemplate, QStringLiteral("接続テスト 動作設定"),
                     195, 113, std::move(help), parent) {
  testCount_ = AddField(1009, {62, 11, 25, 12}, 1010, {89, 11, 18, 12}, 1, 1000,
                        {{0, 1}, {1, 10}, {2, 50}, {3, 100}});
  testDelay_ = AddField(1019, {62, 27, 25, 12}, 1020, {89, 27, 18, 12}, 10, 30000,
                        {{0, 1}, {1, 100}, {2, 500}});
  timeout_ = AddField(1011, {62, 43, 25, 12}, 1012, {89, 43, 18, 12}, 1, 600, DefaultSpinAccel());
  ttl_ = AddField(1013, {62, 59, 25, 12}, 1014, {89, 59, 18, 12}, 1, 255, DefaultSpinAccel());
  packetSize_ = AddField(1017, {62, 75, 25, 12}, 1018, {89, 75, 18, 12}, 0, 1024,
                         {{0, 4}, {1, 8}, {2, 16}, {3, 64}});
  nsLookup_ = AddCheckBox(1028, QStringLiteral("ホスト名の表示 （NS Lookup 実行)"), {10, 96, 124, 10});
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
  ShowStored(*testCount_, ReadKey("TestCount", kTestCount));
  ShowStored(*testDelay_, ReadKey("TestDelay", kTestDelay));
  ShowStored(*timeout_, ReadKey("Timeout", kTimeout));
  ShowStored(*ttl_, ReadKey("TTL", kTtl));
  ShowStored(*packetSize_, ReadKey("PacketSize", kPacketSize));
  nsLookup_->setChecked(ReadKey("NS Lookup", kNsLookup) != 0);
}

void PingSettingsDialog::RestoreDefaults() {
  testCount_->SetPosition(kTestCount);
  testDelay_->SetPosition(kTestDelay);
  timeout_->SetPosition(kTimeout);
  ttl_->SetPosition(kTtl);
  packetSize_->SetPosition(kPacketSize);
  nsLookup_->setChecked(kNsLookup != 0);
}

void PingSettingsDialog::Save() {
  WriteKey("TestCount", testCount_->Position());
  WriteKey("TestDelay", testDelay_->Position());
  WriteKey("Timeout", timeout_->Position());
  WriteKey("TTL", ttl_->Position());
  WriteKey("PacketSize", packetSize_->Position());
  WriteKey("NS Lookup", nsLookup_->isChecked() ? 1 : 0);
}

}  // namespace vireo
