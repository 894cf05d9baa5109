#include "settings/port_scan_settings_dialog.h"
#include "settings/spin_control.h"

#include "dialog_test_support.h"

#include <QToolButton>

namespace vireo {
namespace {

class PortScanSettingsDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dialog_ = Open<PortScanSettingsDialog>();
  }
  QLineEdit* StartPort() { return Edit(dialog_.get(), 1049); }
  QLineEdit* EndPort() { return Edit(dialog_.get(), 1048); }
  int SpinPort(int editId) { return PositionToPort(Field(dialog_.get(), editId)->StoredPosition()); }

  std::unique_ptr<PortScanSettingsDialog> dialog_;
};

TEST_F(PortScanSettingsDialogTest, LeavingTheStartPortKeepsTheEndWithin2999) {
  TypeAndLeave(StartPort(), "5000");
  EXPECT_EQ(StartPort()->text(), "5000");
  EXPECT_EQ(EndPort()->text(), "2001");
  EXPECT_EQ(SpinPort(1048), 2001);
  EXPECT_EQ(beeps_, 0);
}

TEST_F(PortScanSettingsDialogTest, AShownDialogGoesWithoutCallingBackIntoItself) {
  // A port being typed loses the focus while the dialog is destroyed; the
  // span rule must not run on a dialog that is half gone.
  TypeInto(StartPort(), "5000");
  ASSERT_TRUE(StartPort()->hasFocus());
  int endChanges = 0;
  QObject::connect(EndPort(), &QLineEdit::textChanged, [&endChanges] { ++endChanges; });
  dialog_.reset();
  EXPECT_EQ(endChanges, 0);
}

TEST_F(PortScanSettingsDialogTest, SteppingTheEndPortDragsTheStartAlong) {
  TypeAndLeave(StartPort(), "300");
  TypeAndLeave(EndPort(), "3299");
  EXPECT_EQ(StartPort()->text(), "300");
  Click(dialog_->findChild<SpinControl*>("spin1051")->UpArrow());
  EXPECT_EQ(EndPort()->text(), "3300");
  EXPECT_EQ(StartPort()->text(), "301");
  EXPECT_EQ(SpinPort(1049), 301);

  QTest::keyClick(EndPort(), Qt::Key_Down);
  EXPECT_EQ(EndPort()->text(), "3299");
  EXPECT_EQ(StartPort()->text(), "301") << "the span rule only ever closes the gap";
}

TEST_F(PortScanSettingsDialogTest, TypedPortIsFollowedInRangeAndCorrectedSilentlyOnLeaving) {
  TypeInto(StartPort(), "70000");
  EXPECT_EQ(StartPort()->text(), "70000");
  EXPECT_EQ(SpinPort(1049), 65534);
  QTest::keyClick(StartPort(), Qt::Key_Tab);
  EXPECT_EQ(StartPort()->text(), "65534");
  EXPECT_EQ(EndPort()->text(), "62535");

  TypeAndLeave(EndPort(), "0");
  EXPECT_EQ(EndPort()->text(), "1");
  EXPECT_EQ(StartPort()->text(), "3000");
  TypeAndLeave(EndPort(), "");
  EXPECT_EQ(EndPort()->text(), "1");

  TypeInto(StartPort(), "12a!");
  EXPECT_EQ(StartPort()->text(), "12") << "port fields take digits only";
  EXPECT_EQ(beeps_, 0);
}

TEST_F(PortScanSettingsDialogTest, ArrowsStopAtThePortBounds) {
  auto* spin = dialog_->findChild<SpinControl*>("spin1050");
  Click(spin->DownArrow());
  EXPECT_EQ(StartPort()->text(), "1");
  TypeAndLeave(StartPort(), "65533");
  Click(spin->UpArrow());
  Click(spin->UpArrow());
  EXPECT_EQ(StartPort()->text(), "65534");
  EXPECT_EQ(SpinPort(1049), 65534);
}

TEST_F(PortScanSettingsDialogTest, UdpEnablesTheDummyDataBoxAndRelabelsTheTimeout) {
  QCheckBox* dummy = Check(dialog_.get(), 1031);
  EXPECT_TRUE(Radio(dialog_.get(), 1047)->isChecked());
  EXPECT_FALSE(dummy->isEnabled());
  EXPECT_EQ(Label(dialog_.get(), 1056)->text(), QStringLiteral("タイムアウト ："));
  Click(Radio(dialog_.get(), 1042));
  EXPECT_TRUE(dummy->isEnabled());
  EXPECT_EQ(Label(dialog_.get(), 1056)->text(), QStringLiteral("テスト時間 ："));
  Click(dummy);
  Click(Button(dialog_.get(), 1));
  EXPECT_EQ(store_.ReadInt("PortScanSettings", "TCP Mode", -1), 0);
  EXPECT_EQ(store_.ReadInt("PortScanSettings", "UDB DataSize", -1), 1);
}

TEST_F(PortScanSettingsDialogTest, NoInquiryDisablesOnlyKnownPortsButKeepsItsState) {
  QCheckBox* onlyKnown = Check(dialog_.get(), 1029);
  Click(onlyKnown);
  QComboBox* inquiry = List(dialog_.get(), 1010);
  EXPECT_EQ(inquiry->itemText(1), QStringLiteral("RFC1700 Assaign"));
  inquiry->setFocus();
  QTest::keyClick(inquiry, Qt::Key_Down);
  EXPECT_EQ(inquiry->currentText(), QStringLiteral("照会は行わない"));
  EXPECT_FALSE(onlyKnown->isEnabled());
  EXPECT_TRUE(onlyKnown->isChecked());
  Click(Button(dialog_.get(), 1));
  EXPECT_EQ(store_.ReadInt("PortScanSettings", "OnlyKnownPort", -1), 1);
  EXPECT_EQ(store_.ReadInt("PortScanSettings", "InquiryType", -1), 2);
}

TEST_F(PortScanSettingsDialogTest, OkWritesEveryKeyInOrder) {
  Click(Button(dialog_.get(), 1));
  EXPECT_EQ(FileText(),
            "[PortScanSettings]\nTimeout=7\nTestDelay=200\nStartPort=1\nEndPort=255\n"
            "TCP Mode=1\nOnlyKnownPort=0\nInquiryType=1\nErrorDisplay=0\nUDB DataSize=0\n"
            "AddressFamily=0\n");
}

TEST_F(PortScanSettingsDialogTest, EnterInAPortFieldStillKeepsTheSpan) {
  TypeInto(StartPort(), "5000");
  QTest::keyClick(StartPort(), Qt::Key_Return);
  EXPECT_EQ(store_.ReadInt("PortScanSettings", "StartPort", -1), 5000);
  EXPECT_EQ(store_.ReadInt("PortScanSettings", "EndPort", -1), 2001);
}

TEST_F(PortScanSettingsDialogTest, StoredValuesOpenAsStoredAndDefaultsRestoreWithoutWriting) {
  const std::string before =
      "[PortScanSettings]\nStartPort=70000\nEndPort=80\nTestDelay=5\nTimeout=30\n"
      "TCP Mode=0\nInquiryType=7\nOnlyKnownPort=5\nErrorDisplay=2\nUDB DataSize=1\n";
  dialog_.reset();
  WriteText(file_, before);
  auto dialog = Open<PortScanSettingsDialog>();
  QWidget* d = dialog.get();
  EXPECT_EQ(Edit(d, 1049)->text(), "70000");
  EXPECT_EQ(PositionToPort(Field(d, 1049)->StoredPosition()), 65534);
  EXPECT_EQ(Edit(d, 1019)->text(), "5");
  EXPECT_EQ(Edit(d, 1011)->text(), "30");
  EXPECT_TRUE(Radio(d, 1042)->isChecked());
  EXPECT_EQ(Label(d, 1056)->text(), QStringLiteral("テスト時間 ："));
  EXPECT_TRUE(Check(d, 1031)->isEnabled());
  EXPECT_TRUE(Check(d, 1031)->isChecked());
  EXPECT_EQ(List(d, 1010)->currentIndex(), -1);
  EXPECT_TRUE(Check(d, 1029)->isEnabled());
  EXPECT_FALSE(Check(d, 1029)->isChecked()) << "a stored state outside 0-2 reads as clear";
  EXPECT_TRUE(Check(d, 1030)->isChecked());

  Click(Button(d, 10));
  EXPECT_EQ(Edit(d, 1049)->text(), "1");
  EXPECT_EQ(Edit(d, 1048)->text(), "255");
  EXPECT_EQ(Edit(d, 1019)->text(), "200");
  EXPECT_EQ(Edit(d, 1011)->text(), "7");
  EXPECT_TRUE(Radio(d, 1047)->isChecked());
  EXPECT_FALSE(Radio(d, 1042)->isChecked());
  EXPECT_EQ(List(d, 1010)->currentIndex(), 1);
  EXPECT_TRUE(Check(d, 1029)->isEnabled());
  EXPECT_FALSE(Check(d, 1030)->isChecked());
  EXPECT_FALSE(Check(d, 1031)->isChecked());
  EXPECT_FALSE(Check(d, 1031)->isEnabled());
  EXPECT_EQ(Label(d, 1056)->text(), QStringLiteral("タイムアウト ："));
  Click(Button(d, 2));
  EXPECT_EQ(FileText(), before);
}

TEST_F(PortScanSettingsDialogTest, UnknownInquirySavesMinusOneAndOutOfRangeFieldsTheirBound) {
  dialog_.reset();
  WriteText(file_, "[PortScanSettings]\nInquiryType=-3\nTestDelay=5\nTimeout=9999\n");
  auto dialog = Open<PortScanSettingsDialog>();
  Click(Button(dialog.get(), 1));
  EXPECT_EQ(store_.ReadInt("PortScanSettings", "InquiryType", 0), -1);
  EXPECT_EQ(store_.ReadInt("PortScanSettings", "TestDelay", 0), 10);
  EXPECT_EQ(store_.ReadInt("PortScanSettings", "Timeout", 0), 600);
}

}  // namespace
}  // namespace vireo
