#include "settings/troute_settings_dialog.h"

#include "dialog_test_support.h"

namespace vireo {
namespace {

const QString kIcmp = QStringLiteral(" ICMP  ( Internet Control Message Protocol )");
const QString kUdp = QStringLiteral(" UDP   ( User Datagram Protocol )");

using TrouteSettingsDialogTest = DialogTest;

TEST_F(TrouteSettingsDialogTest, RetryTextShowsTheProtocolThatIsNotSelected) {
  auto dialog = Open<TrouteSettingsDialog>();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ルート追跡 動作設定"));
  QComboBox* protocol = List(dialog.get(), 1021);
  ASSERT_EQ(protocol->count(), 2);
  EXPECT_EQ(protocol->itemText(0), kIcmp);
  EXPECT_EQ(protocol->itemText(1), kUdp);
  EXPECT_EQ(Label(dialog.get(), 1024)->text(), kUdp);

  protocol->setFocus();
  QTest::keyClick(protocol, Qt::Key_Down);
  EXPECT_EQ(protocol->currentIndex(), 1);
  EXPECT_EQ(Label(dialog.get(), 1024)->text(), kIcmp);

  Click(Button(dialog.get(), 10));
  EXPECT_EQ(protocol->currentIndex(), 0);
  EXPECT_EQ(Label(dialog.get(), 1024)->text(), kUdp);
}

TEST_F(TrouteSettingsDialogTest, UnknownProtocolOpensWithNothingSelectedAndSavesMinusOne) {
  WriteText(file_, "[TrouteSettings]\nProtocol=5\n");
  auto dialog = Open<TrouteSettingsDialog>();
  EXPECT_EQ(List(dialog.get(), 1021)->currentIndex(), -1);
  EXPECT_EQ(Label(dialog.get(), 1024)->text(), kIcmp);
  Click(Button(dialog.get(), 1));
  EXPECT_EQ(store_.ReadInt("TrouteSettings", "Protocol", 0), -1);
}

TEST_F(TrouteSettingsDialogTest, StartHopAboveMaxHopIsSavedAsIsWithEveryKeyInOrder) {
  auto dialog = Open<TrouteSettingsDialog>();
  TypeAndLeave(Edit(dialog.get(), 1022), "200");
  TypeAndLeave(Edit(dialog.get(), 1023), "10");
  TypeAndLeave(Edit(dialog.get(), 1011), "0");
  EXPECT_EQ(Edit(dialog.get(), 1011)->text(), "1");
  EXPECT_EQ(beeps_, 1);
  Click(Button(dialog.get(), 1));
  EXPECT_EQ(FileText(),
            "[TrouteSettings]\nStartHop=200\nMaxHop=10\nTimeout=1\nProtocol=0\nNS Lookup=1\n"
            "AddressFamily=0\n");
}

}  // namespace
}  // namespace vireo
