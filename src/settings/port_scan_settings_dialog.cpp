#include "settings/port_scan_settings_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace vireo {

using namespace port_scan_settings;

namespace {

const std::vector<SpinAccel> kPortAccel = {{0, 1}, {1, 10}, {2, 50}, {3, 100}};

// Check boxes read their stored state as 0 clear, 1 ticked, 2 ticked (they
// have no third state), and anything else as clear.
bool StoredCheck(int value) { return value == 1 || value == 2; }

}  // namespace

PortScanSettingsDialog::PortScanSettingsDialog(const SettingsStore& store, HelpRequest help,
                                               QWidget* parent)
    : SettingsDialog(store, kTemplate,
                     QStringLiteral("サービス検索 動作設定"), 203, 194, std::move(help), parent) {
  using Sync = NumericField::TextSync;
  startPort_ = AddField(1049, {68, 11, 25, 12}, 1050, {95, 11, 18, 12},
                        PortToPosition(kStartPort.minimum), PortToPosition(kStartPort.maximum),
                        kPortAccel, Sync::Separate, true);
  endPort_ = AddField(1048, {68, 27, 25, 12}, 1051, {95, 27, 18, 12},
                      PortToPosition(kEndPort.minimum), PortToPosition(kEndPort.maximum),
                      kPortAccel, Sync::Separate, true);
  testDelay_ = AddField(1019, {68, 43, 25, 12}, 1020, {95, 43, 18, 12}, kTestDelay,
                        {{0, 1}, {1, 100}, {2, 500}}, Sync::WritesText, true);
  timeout_ = AddField(1011, {68, 59, 25, 12}, 1012, {95, 59, 18, 12}, kTimeout, DefaultSpinAccel(),
                      Sync::WritesText, true);
  tcp_ = AddRadio(1047, QStringLiteral("ＴＣＰ"), {35, 90, 30, 9});
  udp_ = AddRadio(1042, QStringLiteral("ＵＤＰ"), {88, 90, 32, 9});
  auto* protocol = new QButtonGroup(this);
  protocol->addButton(tcp_);
  protocol->addButton(udp_);
  onlyKnownPort_ = AddCheckBox(
      1029, QStringLiteral("サービス名の照会で名前が判明したポートだけを調べる"), {9, 146, 189, 10});
  // Below the last row, lined up with the other list.
  AddAddressFamilyRow(kAddressFamily, {3, 178, 84, 8}, {91, 176, 64, 12});
  AddStandardButtons({152, 10, 40, 14}, {152, 30, 40, 14}, {152, 50, 40, 14}, {152, 70, 40, 14});

  const Qt::Alignment right = Qt::AlignRight, left = Qt::AlignLeft;
  timeoutLabel_ = AddLabel(1056, QStringLiteral("タイムアウト ："), right, {16, 60, 47, 8});
  AddLabel(0, QStringLiteral("開始ポート番号 ："), right, {2, 13, 61, 8});
  AddLabel(0, QStringLiteral("終了ポート番号 ："), right, {2, 29, 61, 8});
  AddLabel(0, QStringLiteral("秒"), left, {115, 62, 13, 8});
  AddGroup(QStringLiteral("サービスプロトコル"), {7, 79, 133, 25});
  AddLabel(0, QStringLiteral("テスト間隔 ："), right, {14, 45, 49, 8});
  AddLabel(0, QStringLiteral("ミリ秒"), left, {115, 46, 19, 8});
  inquiryType_ = AddList(1010,
                         {QStringLiteral("System (getservbyport)"),
                          QStringLiteral("RFC1700 Assaign"), QStringLiteral("照会は行わない")},
                         {91, 127, 100, 12});
  AddLabel(1041, QStringLiteral("サービス名の照会方法 ："), right, {3, 129, 84, 8});
  errorDisplay_ = AddCheckBox(1030, QStringLiteral("エラーステータスも表示する"), {9, 162, 103, 10});
  dummyData_ = AddCheckBox(1031, QStringLiteral("ＵＤＰダミーデータ（１バイト）を送信する"),
                           {9, 110, 138, 10});

  const auto wirePort = [this](NumericField* field, NumericField* other) {
    connect(field->Edit(), &QLineEdit::textChanged, this, [this, field] { FollowTypedPort(*field); });
    connect(field, &NumericField::focusLeft, this, [this, field, other] { LeavePort(*field, *other); });
    connect(field, &NumericField::aboutToStep, this,
            [this, field, other](int newPosition) { StepPort(*field, *other, newPosition); });
  };
  wirePort(startPort_, endPort_);
  wirePort(endPort_, startPort_);
  connect(tcp_, &QRadioButton::toggled, this, &PortScanSettingsDialog::ShowProtocolState);
  connect(inquiryType_, &QComboBox::currentIndexChanged, this,
          &PortScanSettingsDialog::ShowInquiryState);
  Load();
}

PortScanSettingsDialog::~PortScanSettingsDialog() {
  // The controls outlive this part of the dialog: a port field that loses
  // the focus while a shown dialog goes must not call back into it.
  for (NumericField* field : {startPort_, endPort_}) {
    field->disconnect(this);
    field->Edit()->disconnect(this);
  }
  tcp_->disconnect(this);
  inquiryType_->disconnect(this);
}

void PortScanSettingsDialog::Load() {
  ShowStored(*inquiryType_, ReadKey(kInquiryType));
  onlyKnownPort_->setChecked(StoredCheck(ReadKey(kOnlyKnownPort)));
  errorDisplay_->setChecked(StoredCheck(ReadKey(kErrorDisplay)));
  dummyData_->setChecked(StoredCheck(ReadKey(kUdpDataSize)));

  ShowStored(*testDelay_, ReadKey(kTestDelay));
  ShowStored(*timeout_, ReadKey(kTimeout));
  ShowPort(*startPort_, ReadKey(kStartPort));
  ShowPort(*endPort_, ReadKey(kEndPort));
  const bool tcpMode = ReadKey(kTcpMode) != 0;
  tcp_->setChecked(tcpMode);
  udp_->setChecked(!tcpMode);
  ShowProtocolState();
  ShowInquiryState();
}

// The stored number goes into the edit box as it stands; the spin follows
// the text, held to the port range.
void PortScanSettingsDialog::ShowPort(NumericField& field, int port) {
  field.SetText(QString::number(port));
  FollowTypedPort(field);
}

void PortScanSettingsDialog::FollowTypedPort(NumericField& field) {
  field.SetPosition(PortToPosition(ParsePortText(field.Text().toStdString())));
}

void PortScanSettingsDialog::LeavePort(NumericField& field, NumericField& other) {
  const int typed = ParseLeadingDecimal(field.Text().trimmed().toStdString());
  if (typed > kHighestPort) field.SetText(QString::number(kHighestPort));
  if (typed < kLowestPort) field.SetText(QString::number(kLowestPort));
  FollowTypedPort(field);
  KeepSpan(PositionToPort(field.StoredPosition()), other);
}

void PortScanSettingsDialog::StepPort(NumericField& field, NumericField& other, int newPosition) {
  field.SetText(QString::number(PositionToPort(newPosition)));
  KeepSpan(PositionToPort(newPosition), other);
}

void PortScanSettingsDialog::KeepSpan(int setPort, NumericField& other) {
  const int otherPort = PositionToPort(other.StoredPosition());
  const int kept = ApplyPortSpan(setPort, otherPort);
  if (kept != otherPort) other.SetText(QString::number(kept));
}

void PortScanSettingsDialog::ShowProtocolState() {
  const bool udp = !tcp_->isChecked();
  dummyData_->setEnabled(udp);
  timeoutLabel_->setText(udp ? QStringLiteral("テスト時間 ：") : QStringLiteral("タイムアウト ："));
}

void PortScanSettingsDialog::ShowInquiryState() {
  onlyKnownPort_->setEnabled(inquiryType_->currentIndex() != kNoInquiry);
}

void PortScanSettingsDialog::RestoreDefaults() {
  testDelay_->SetPosition(kTestDelay.defaultValue);
  timeout_->SetPosition(kTimeout.defaultValue);
  ShowPort(*startPort_, kStartPort.defaultValue);
  ShowPort(*endPort_, kEndPort.defaultValue);
  tcp_->setChecked(kTcpMode.defaultValue != 0);
  udp_->setChecked(kTcpMode.defaultValue == 0);
  inquiryType_->setCurrentIndex(kInquiryType.defaultValue);
  onlyKnownPort_->setChecked(kOnlyKnownPort.defaultValue != 0);
  errorDisplay_->setChecked(kErrorDisplay.defaultValue != 0);
  dummyData_->setChecked(kUdpDataSize.defaultValue != 0);
  ShowProtocolState();
  ShowInquiryState();
}

void PortScanSettingsDialog::Save() {
  // Enter can close the dialog while a port is still being typed; the span
  // must hold for what is saved all the same.
  QWidget* focus = QApplication::focusWidget();
  if (focus == startPort_->Edit()) LeavePort(*startPort_, *endPort_);
  if (focus == endPort_->Edit()) LeavePort(*endPort_, *startPort_);

  WriteKey(kTimeout, timeout_->Position());
  WriteKey(kTestDelay, testDelay_->Position());
  WriteKey(kStartPort, PositionToPort(startPort_->Position()));
  WriteKey(kEndPort, PositionToPort(endPort_->Position()));
  WriteKey(kTcpMode, tcp_->isChecked() ? 1 : 0);
  WriteKey(kOnlyKnownPort, onlyKnownPort_->isChecked() ? 1 : 0);
  WriteKey(kInquiryType, inquiryType_->currentIndex());
  WriteKey(kErrorDisplay, errorDisplay_->isChecked() ? 1 : 0);
  WriteKey(kUdpDataSize, dummyData_->isChecked() ? 1 : 0);
}

}  // namespace vireo
