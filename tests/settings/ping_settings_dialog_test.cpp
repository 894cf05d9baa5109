#include "settings/mlt_ping_settings_dialog.h"
#include "settings/ping_settings_dialog.h"
#include "settings/spin_control.h"

#include "dialog_test_support.h"

#include <QToolButton>

namespace vireo {
namespace {

class PingSettingsDialogTest : public DialogTest {
 protected:
  // The fields and box as the standard settings show them.
  static void ExpectDefaultsShown(QWidget* dialog) {
    const std::pair<int, const char*> fields[] = {
        {1009, "10"}, {1019, "500"}, {1011, "5"}, {1013, "64"}, {1017, "0"}};
    for (const auto& [id, text] : fields) EXPECT_EQ(Edit(dialog, id)->text(), text) << id;
    EXPECT_TRUE(Check(dialog, 1028)->isChecked());
  }
};

TEST_F(PingSettingsDialogTest, OpensWithTheDefaultsOnAFirstStart) {
  auto dialog = Open<PingSettingsDialog>();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("接続テスト 動作設定"));
  ExpectDefaultsShown(dialog.get());
  EXPECT_EQ(QApplication::focusWidget(), Edit(dialog.get(), 1009));
}

TEST_F(PingSettingsDialogTest, LeavingAFieldCorrectsItsTextAndBeepsOnlyOutsideTheRange) {
  struct Case {
    int edit;
    const char* typed;
    const char* shown;
    bool beep;
  };
  const Case cases[] = {
      {1009, "0", "1", true},         {1019, "100000", "30000", true},
      {1017, "abc", "0", false},      {1011, "601", "600", true},
      {1013, "77x", "77", false},     {1009, "-3", "1", true},
      {1017, "1024", "1024", false},  {1019, "99999999999", "30000", true},
  };
  auto dialog = Open<PingSettingsDialog>();
  for (const Case& c : cases) {
    beeps_ = 0;
    TypeAndLeave(Edit(dialog.get(), c.edit), QString::fromLatin1(c.typed));
    EXPECT_EQ(Edit(dialog.get(), c.edit)->text(), QString::fromLatin1(c.shown)) << c.typed;
    EXPECT_EQ(beeps_, c.beep ? 1 : 0) << c.typed;
  }
}

TEST_F(PingSettingsDialogTest, ArrowsAndArrowKeysStepWithinTheRange) {
  auto dialog = Open<PingSettingsDialog>();
  QLineEdit* count = Edit(dialog.get(), 1009);
  auto* spin = dialog->findChild<SpinControl*>("spin1010");
  Click(spin->UpArrow());
  EXPECT_EQ(count->text(), "11");
  Click(spin->DownArrow());
  Click(spin->DownArrow());
  EXPECT_EQ(count->text(), "9");

  TypeInto(count, "999");  // not left yet: the next step starts from the typed number
  QTest::keyClick(count, Qt::Key_Up);
  QTest::keyClick(count, Qt::Key_Up);
  EXPECT_EQ(count->text(), "1000");

  QLineEdit* size = Edit(dialog.get(), 1017);
  size->setFocus();
  QTest::keyClick(size, Qt::Key_Up);
  EXPECT_EQ(size->text(), "4") << "the data size steps by 4";
  QTest::keyClick(size, Qt::Key_Down);
  QTest::keyClick(size, Qt::Key_Down);
  EXPECT_EQ(size->text(), "0");
  EXPECT_EQ(beeps_, 0);
}

TEST_F(PingSettingsDialogTest, OkWritesEveryKeyInOrder) {
  auto dialog = Open<PingSettingsDialog>();
  TypeAndLeave(Edit(dialog.get(), 1013), "128");
  Click(Check(dialog.get(), 1028));
  Click(Button(dialog.get(), 1));
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(FileText(),
            "[PingSettings]\nTestCount=10\nTestDelay=500\nTimeout=5\nTTL=128\nPacketSize=0\n"
            "NS Lookup=0\nAddressFamily=0\n");
}

TEST_F(PingSettingsDialogTest, EnterSavesTypedNumberInRangeAndKeepsTheLastPositionOtherwise) {
  auto dialog = Open<PingSettingsDialog>();
  TypeInto(Edit(dialog.get(), 1009), "50");
  QTest::keyClick(Edit(dialog.get(), 1009), Qt::Key_Return);
  EXPECT_EQ(store_.ReadInt("PingSettings", "TestCount", -1), 50);

  auto again = Open<PingSettingsDialog>();
  TypeInto(Edit(again.get(), 1009), "5000");
  QTest::keyClick(Edit(again.get(), 1009), Qt::Key_Return);
  EXPECT_EQ(store_.ReadInt("PingSettings", "TestCount", -1), 50);
}

TEST_F(PingSettingsDialogTest, OutOfRangeValueIsShownAsStoredAndSavedAsTheNearestBound) {
  WriteText(file_, "[PingSettings]\nTestDelay=70000\nTTL=-4\nPacketSize=2000\n");
  auto dialog = Open<PingSettingsDialog>();
  EXPECT_EQ(Edit(dialog.get(), 1019)->text(), "70000");
  EXPECT_EQ(Edit(dialog.get(), 1013)->text(), "-4");
  EXPECT_EQ(Edit(dialog.get(), 1017)->text(), "2000");
  Click(Button(dialog.get(), 1));
  EXPECT_EQ(store_.ReadInt("PingSettings", "TestDelay", -1), 30000);
  EXPECT_EQ(store_.ReadInt("PingSettings", "TTL", -1), 1);
  EXPECT_EQ(store_.ReadInt("PingSettings", "PacketSize", -1), 1024);
}

TEST_F(PingSettingsDialogTest, DefaultsThenCancelLeavesTheFileUntouched) {
  const std::string before =
      "[PingSettings]\nTestCount=3\nTestDelay=1000\nTimeout=2\nTTL=9\nPacketSize=16\n"
      "NS Lookup=0\n[Other]\nkey=value\n";
  WriteText(file_, before);
  auto dialog = Open<PingSettingsDialog>();
  EXPECT_EQ(Edit(dialog.get(), 1009)->text(), "3");
  Click(Button(dialog.get(), 10));
  ExpectDefaultsShown(dialog.get());
  EXPECT_EQ(FileText(), before) << "defaults write nothing";
  Click(Button(dialog.get(), 2));
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(FileText(), before);
}

using MltPingSettingsDialogTest = DialogTest;

TEST_F(MltPingSettingsDialogTest, CheckBoxesSayWhatIsHiddenAndOkWritesInOrder) {
  auto dialog = Open<MltPingSettingsDialog>();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ホスト検索 動作設定"));
  EXPECT_TRUE(Radio(dialog.get(), 1041)->isChecked());
  EXPECT_TRUE(Check(dialog.get(), 1030)->isChecked()) << "timeouts are hidden by default";
  EXPECT_FALSE(Check(dialog.get(), 1029)->isChecked()) << "error replies are shown by default";
  Click(Check(dialog.get(), 1029));
  Click(Check(dialog.get(), 1030));
  Click(Button(dialog.get(), 1));
  EXPECT_EQ(FileText(),
            "[MltPingSettings]\nTimeout=5\nHostForm=1\nErrorDisplay=0\nTimeoutDisplay=1\n"
            "NS Lookup=1\nAddressFamily=0\n");
}

TEST_F(MltPingSettingsDialogTest, DirectNetworkFormIsSavedOnOkOnly) {
  auto cancelled = Open<MltPingSettingsDialog>();
  Click(Radio(cancelled.get(), 1042));
  Click(Button(cancelled.get(), 2));
  EXPECT_FALSE(std::filesystem::exists(file_)) << "cancel writes nothing";

  auto dialog = Open<MltPingSettingsDialog>();
  Click(Radio(dialog.get(), 1042));
  EXPECT_FALSE(Radio(dialog.get(), 1041)->isChecked());
  Click(Button(dialog.get(), 1));
  EXPECT_EQ(store_.ReadInt("MltPingSettings", "HostForm", 1), 0);

  auto reopened = Open<MltPingSettingsDialog>();
  EXPECT_TRUE(Radio(reopened.get(), 1042)->isChecked());
  Click(Button(reopened.get(), 10));
  EXPECT_TRUE(Radio(reopened.get(), 1041)->isChecked());
  EXPECT_FALSE(Radio(reopened.get(), 1042)->isChecked());
}

}  // namespace
}  // namespace vireo
