// Mode switching, the inputs per mode, the history and the settings button.
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRadioButton>

#include <arpa/inet.h>

#include <QStyle>
#include <QStyleFactory>

#include <memory>

#include "main_window_fixture.h"
#include "ui/help_host.h"
#include "ui/main_interface_combo.h"
#include "ui/mode_record.h"
#include "ui/result_list_view.h"
#include "ui/version.h"

namespace vireo::testing {
namespace {

ResultRow Row(const char* number) {
  ResultRow row;
  row.state = 2;
  std::strcpy(row.column0, number);
  return row;
}

QStringList Items(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
  return items;
}

TEST_F(MainWindowTest, OpensInTheConnectionTestWithItsTitleColumnsAndInputs) {
  CVireoDlg& window = Window();
  EXPECT_EQ(window.CurrentMode(), kConnectionTest);
  EXPECT_EQ(window.windowTitle(), QString("Vireo - 接続テスト"));
  EXPECT_EQ(window.ResultList()->Model().columnCount(), 6);
  EXPECT_FALSE(HostCombo()->isHidden());
  EXPECT_TRUE(Control(CVireoDlg::kNetworkEdit)->isHidden());
  EXPECT_FALSE(Control(CVireoDlg::kMaskCombo)->isEnabled());
  EXPECT_EQ(Control<QComboBox>(CVireoDlg::kMaskCombo)->currentIndex(), -1);
  EXPECT_EQ(Control<QComboBox>(CVireoDlg::kInterfaceCombo)->currentText(), QString("自動"));
  EXPECT_EQ(StartButton()->text(), QString("開 始"));
  EXPECT_TRUE(StartButton()->isDefault());
  EXPECT_FALSE(Control(CVireoDlg::kLogButton)->isEnabled());
  EXPECT_EQ(settings_->ReadInt("Interface", "Mode", 0), kConnectionTest);
  EXPECT_TRUE(window.ModeButton(kConnectionTest)->isChecked());
  EXPECT_EQ(window.ModeButton(kRouteTrace)->toolTip(), QString("Trace Route"));
  EXPECT_EQ(window.ModeButton(kNameLookup)->toolTip(), QString("NSLookup"));
}

TEST_F(MainWindowTest, TheWindowAndItsListUseTheJapaneseGothicFont) {
  EXPECT_EQ(QFontInfo(Window().font()).family(), QString("IPAPGothic"));
  EXPECT_EQ(QFontInfo(Window().ResultList()->font()).family(), QString("IPAPGothic"));
}

TEST_F(MainWindowTest, EveryModeButtonHasItsTooltip) {
  const struct {
    ToolMode mode;
    const char* tip;
  } cases[] = {{kConnectionTest, "Ping"}, {kHostSearch, "Multi Ping"}, {kRouteTrace, "Trace Route"},
               {kNameLookup, "NSLookup"}, {kServiceSearch, "Port Scan"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Window().ModeButton(c.mode)->toolTip(), QString::fromUtf8(c.tip)) << c.mode;
  }
}

TEST_F(MainWindowTest, SwitchingModesRedressesTheWindow) {
  const struct {
    ToolMode mode;
    const char* title;
    int columns;
    const char* firstHeader;
    bool interfaceEnabled;
  } cases[] = {
      {kHostSearch, "Vireo - ホスト検索", 8, "HOST", true},
      {kRouteTrace, "Vireo - ルート調査", 5, "HOP", true},
      {kNameLookup, "Vireo - ネーム参照", 3, "", false},
      {kServiceSearch, "Vireo - サービス検索", 4, "Port No.", true},
      {kConnectionTest, "Vireo - 接続テスト", 6, "No", true},
  };
  CVireoDlg& window = Window();
  ResultListView& list = *window.ResultList();
  // The columns fill the list beside a vertical scroll bar, with no
  // horizontal one, at the template size; the host search's hardware address
  // and maker lie past its right edge.
  const int available =
      list.width() - 2 * list.frameWidth() - list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
  for (const auto& c : cases) {
    window.ModeButton(c.mode)->click();
    SCOPED_TRACE(c.title);
    EXPECT_EQ(window.CurrentMode(), c.mode);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(window.ResultList()->Model().columnCount(), c.columns);
    EXPECT_EQ(window.ResultList()->Model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromUtf8(c.firstHeader));
    int total = 0;
    for (int i = 0; i < c.columns; ++i) {
      if (!RecordOf(c.mode).columns[i].beyondEdge) total += list.columnWidth(i);
    }
    EXPECT_EQ(total, available);
    EXPECT_EQ(Control(CVireoDlg::kInterfaceCombo)->isEnabled(), c.interfaceEnabled);
    EXPECT_EQ(Control(CVireoDlg::kSettingsButton)->isEnabled(), c.interfaceEnabled);
    EXPECT_EQ(Control(CVireoDlg::kMaskCombo)->isEnabled(), c.mode == kHostSearch);
    EXPECT_EQ(settings_->ReadInt("Interface", "Mode", 0), c.mode);
    EXPECT_TRUE(window.ModeButton(c.mode)->isChecked());
    EXPECT_EQ(Window().focusWidget(), HostCombo());
  }
}

TEST_F(MainWindowTest, HostSearchOffersAutomaticMaskExactlyOnce) {
  CVireoDlg& window = Window();
  auto* masks = Control<QComboBox>(CVireoDlg::kMaskCombo);
  EXPECT_EQ(masks->count(), 9);
  window.SwitchMode(kHostSearch);
  window.SwitchMode(kRouteTrace);
  window.SwitchMode(kHostSearch);
  EXPECT_EQ(Items(masks).count("自動取得"), 1);
  EXPECT_EQ(masks->count(), 10);
  EXPECT_EQ(masks->currentText(), QString("自動取得"));
  EXPECT_EQ(Control<QLabel>(CVireoDlg::kTargetLabel)->text(), QString("ホスト名・IPアドレス"));
}

TEST_F(MainWindowTest, HostSearchInTheNetworkFormTakesANetworkAddress) {
  settings_->WriteInt("MltPingSettings", "HostForm", 0);
  CVireoDlg& window = Window();
  window.SwitchMode(kHostSearch);
  auto* masks = Control<QComboBox>(CVireoDlg::kMaskCombo);
  EXPECT_EQ(Control<QLabel>(CVireoDlg::kTargetLabel)->text(), QString("ネットワークアドレス"));
  EXPECT_TRUE(HostCombo()->isHidden());
  EXPECT_FALSE(Control(CVireoDlg::kNetworkEdit)->isHidden());
  EXPECT_EQ(Items(masks).count("自動取得"), 0);
  EXPECT_EQ(masks->currentIndex(), -1);
  EXPECT_EQ(Window().focusWidget(), Control(CVireoDlg::kNetworkEdit));

  // Without a chosen mask the start only beeps.
  Control<QLineEdit>(CVireoDlg::kNetworkEdit)->setText("198.18.0.0");
  window.StartRun();
  EXPECT_EQ(beeps_, 1);
  EXPECT_TRUE(started_.empty());

  window.SwitchMode(kConnectionTest);
  EXPECT_FALSE(HostCombo()->isHidden());
  EXPECT_TRUE(Control(CVireoDlg::kNetworkEdit)->isHidden());
  EXPECT_EQ(Control<QLabel>(CVireoDlg::kTargetLabel)->text(), QString("ホスト名・IPアドレス"));
  EXPECT_FALSE(masks->isEnabled());
  EXPECT_EQ(masks->currentIndex(), -1);
}

TEST_F(MainWindowTest, ClickingTheCurrentModeOnlyMovesTheFocus) {
  CVireoDlg& window = Window();
  window.HandleToolRow(Row("1"));
  window.HandleToolRow(Row("2"));
  StartButton()->setFocus();
  window.ModeButton(kConnectionTest)->click();
  EXPECT_EQ(window.ResultList()->RowCount(), 2);
  EXPECT_TRUE(window.ModeButton(kConnectionTest)->isChecked());
  EXPECT_EQ(Window().focusWidget(), HostCombo());

  window.ModeButton(kRouteTrace)->click();
  EXPECT_EQ(window.ResultList()->RowCount(), 0);
}

TEST_F(MainWindowTest, AStoredModeThatIsNoModeOpensTheConnectionTest) {
  settings_->WriteInt("Interface", "Mode", 4711);
  EXPECT_EQ(Window().CurrentMode(), kConnectionTest);
  EXPECT_EQ(settings_->ReadInt("Interface", "Mode", 0), kConnectionTest);
}

TEST_F(MainWindowTest, AStoredModeIsRestored) {
  settings_->WriteInt("InterFace", "Mode", kServiceSearch);
  EXPECT_EQ(Window().CurrentMode(), kServiceSearch);
  EXPECT_EQ(Window().windowTitle(), QString("Vireo - サービス検索"));
}

TEST_F(MainWindowTest, HistoryIsLoadedAndEveryStartRemembersTheTarget) {
  settings_->WriteString("Input", "000", "old.example");
  settings_->WriteString("Input", "001", "Lab.Example");
  CVireoDlg& window = Window();
  EXPECT_EQ(Items(HostCombo()), QStringList({"old.example", "Lab.Example"}));
  window.RememberInput("lab.example");
  EXPECT_EQ(Items(HostCombo()), QStringList({"lab.example", "old.example"}));
  EXPECT_EQ(HostCombo()->currentText(), QString("lab.example"));
  EXPECT_EQ(settings_->ReadString("Input", "000"), "lab.example");
  EXPECT_EQ(settings_->ReadString("Input", "001"), "old.example");

  for (int i = 0; i < 12; ++i) window.RememberInput(QString("host%1").arg(i));
  EXPECT_EQ(HostCombo()->count(), 10);
  EXPECT_EQ(settings_->ReadString("Input", "000"), "host11");
  EXPECT_EQ(settings_->ReadString("Input", "009"), "host2");
}

TEST_F(MainWindowTest, ATypedTargetRunsAsTypedNotCompletedFromTheHistory) {
  settings_->WriteString("Input", "000", "198.18.2.22");
  settings_->WriteString("Input", "001", "Lab.Example");
  Window();
  script_ = [](ScriptedTool&) { return 1; };
  for (const char* typed : {"198.18.2.2", "lab.example"}) {
    started_.clear();
    HostCombo()->lineEdit()->clear();
    HostCombo()->setFocus();
    QTest::keyClicks(HostCombo()->lineEdit(), typed);
    QTest::keyClick(HostCombo()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(WaitForIdle());
    ASSERT_EQ(started_.size(), 1u) << typed;
    EXPECT_EQ(started_[0].target, typed);
  }
}

TEST_F(MainWindowTest, InterfaceListOffersAutomaticAndTheLocalAddresses) {
  Window();
  auto* interfaces = static_cast<InterfaceComboBox*>(Control<QComboBox>(CVireoDlg::kInterfaceCombo));
  interfaces->SetAddressSource([] {
    return std::vector<IpAddress>{htonl(0xC6120002), htonl(0x0A000001)};
  });
  interfaces->showPopup();  // dropping the list down fills it afresh
  EXPECT_EQ(Items(interfaces), QStringList({"自動", "198.18.0.2", "10.0.0.1"}));
  EXPECT_EQ(interfaces->currentIndex(), -1);
  interfaces->hidePopup();
  EXPECT_EQ(interfaces->currentText(), QString("自動"));

  // A chosen address is what the tool is handed.
  interfaces->setCurrentIndex(1);
  script_ = [](ScriptedTool&) { return 1; };
  Window().SetHostText("198.18.2.2");
  Window().StartRun();
  ASSERT_TRUE(WaitForIdle());
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].interfaceAddress, htonl(0xC6120002));
}

TEST_F(MainWindowTest, InterfaceListOffersIPv6AddressesAfterTheIPv4OnesReadableInFull) {
  Window();
  auto* interfaces = static_cast<InterfaceComboBox*>(Control<QComboBox>(CVireoDlg::kInterfaceCombo));
  const IpAddress linkLocal = *IpAddress::Parse("fe80::a8c1:abff:fe12:3456%lo");
  // The source's own order is kept: the system lists IPv4 first.
  interfaces->SetAddressSource([&] {
    return std::vector<IpAddress>{htonl(0xC6120002), *IpAddress::Parse("2001:DB8:18:0:0:0:0:2"),
                                  *IpAddress::Parse("2001:db8:18:ffff:ffff:ffff:ffff:ffff"),
                                  linkLocal};
  });
  const QStringList expected = {"自動", "198.18.0.2", "2001:db8:18::2",
                                "2001:db8:18:ffff:ffff:ffff:ffff:ffff",
                                "fe80::a8c1:abff:fe12:3456%lo"};
  // However narrow the box, the dropped-down list is as wide as its entries,
  // also in a style whose lists are only as wide as their box.
  interfaces->resize(interfaces->width() / 3, interfaces->height());
  for (const char* styleName : {"Fusion", "Windows"}) {
    std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
    ASSERT_TRUE(style) << styleName;
    interfaces->setStyle(style.get());
    interfaces->showPopup();
    EXPECT_EQ(Items(interfaces), expected) << styleName;
    ASSERT_TRUE(interfaces->view()->window()->isVisible()) << styleName;
    const int textRoom = interfaces->view()->viewport()->width();
    for (const QString& text : expected) {
      EXPECT_LE(interfaces->view()->fontMetrics().horizontalAdvance(text), textRoom)
          << styleName << " " << text.toStdString();
    }
    interfaces->hidePopup();
    interfaces->setStyle(nullptr);
  }

  // The chosen IPv6 address, with its interface, is what the tool is handed.
  interfaces->setCurrentIndex(4);
  script_ = [](ScriptedTool&) { return 1; };
  Window().SetHostText("2001:db8:18:2::2");
  Window().StartRun();
  ASSERT_TRUE(WaitForIdle());
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].interfaceAddress, linkLocal);
  EXPECT_EQ(started_[0].interfaceAddress.scopeId(), 1u);
}

TEST_F(MainWindowTest, HostSearchSettingsThatChangeTheFormChangeTheInputs) {
  CVireoDlg& window = Window();
  window.SwitchMode(kHostSearch);
  ASSERT_FALSE(HostCombo()->isHidden());
  // The dialog is left with Cancel; the form changes behind it, as if saved.
  OnModalDialog([&](QDialog& dialog) {
    settings_->WriteInt("MltPingSettings", "HostForm", 0);
    dialog.reject();
  });
  Control<QPushButton>(CVireoDlg::kSettingsButton)->click();
  EXPECT_TRUE(HostCombo()->isHidden());
  EXPECT_FALSE(Control(CVireoDlg::kNetworkEdit)->isHidden());
  EXPECT_EQ(Control<QLabel>(CVireoDlg::kTargetLabel)->text(), QString("ネットワークアドレス"));
  EXPECT_EQ(Control<QComboBox>(CVireoDlg::kMaskCombo)->count(), 9);
  EXPECT_EQ(Window().focusWidget(), Control(CVireoDlg::kNetworkEdit));
}

}  // namespace
}  // namespace vireo::testing

namespace vireo::testing {
namespace {

TEST_F(MainWindowTest, SettingsHelpOpensOverTheModalDialogAndReturnsAfterwards) {
  CVireoDlg& window = Window();
  QString page;
  QWidget* viewerParent = nullptr;
  QWidget* dialog = nullptr;
  OnModalDialog([&](QDialog& modal) {
    dialog = &modal;
    if (auto* help = modal.findChild<QPushButton*>("button57670")) help->click();
    page = window.Help().Viewer()->CurrentPage();
    viewerParent = window.Help().Viewer()->parentWidget();
    modal.reject();
  });
  Control<QPushButton>(CVireoDlg::kSettingsButton)->click();
  EXPECT_EQ(page, QString("settings_ping.html"));
  EXPECT_EQ(viewerParent, dialog);  // usable while the dialog is modal
  EXPECT_EQ(window.Help().Viewer()->parentWidget(), &window);
  EXPECT_TRUE(window.Help().Visible());
}

template <typename T>
T* Child(QDialog& dialog, const char* name) {
  T* child = dialog.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(MainWindowTest, TheSettingsButtonOpensTheCurrentModesDialogThenFocusesTheTarget) {
  const struct {
    ToolMode mode;
    const char* title;
  } cases[] = {{kConnectionTest, "接続テスト 動作設定"},
               {kHostSearch, "ホスト検索 動作設定"},
               {kRouteTrace, "ルート追跡 動作設定"},
               {kServiceSearch, "サービス検索 動作設定"}};
  CVireoDlg& window = Window();
  const QString ini = dir_.filePath("vireo.INI");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    window.SwitchMode(c.mode);
    const QByteArray before = FileBytes(ini);
    QString title;
    OnModalDialog([&](QDialog& dialog) {
      title = dialog.windowTitle();
      dialog.reject();
    });
    StartButton()->setFocus();
    Control<QPushButton>(CVireoDlg::kSettingsButton)->click();
    EXPECT_EQ(title, QString::fromUtf8(c.title));
    EXPECT_EQ(window.focusWidget(), HostCombo());
    EXPECT_EQ(FileBytes(ini), before);
  }
}

TEST_F(MainWindowTest, TheHostSearchFormChosenInItsDialogChangesTheInputOnOkOnly) {
  CVireoDlg& window = Window();
  window.SwitchMode(kHostSearch);
  auto* masks = Control<QComboBox>(CVireoDlg::kMaskCombo);
  const QString ini = dir_.filePath("vireo.INI");
  const QByteArray before = FileBytes(ini);

  OnModalDialog([](QDialog& dialog) {
    Child<QRadioButton>(dialog, "radio1042")->click();
    Child<QPushButton>(dialog, "button2")->click();
  });
  Control<QPushButton>(CVireoDlg::kSettingsButton)->click();
  EXPECT_EQ(FileBytes(ini), before) << "cancel stores nothing";
  EXPECT_FALSE(HostCombo()->isHidden());
  EXPECT_TRUE(Control(CVireoDlg::kNetworkEdit)->isHidden());
  EXPECT_EQ(masks->currentText(), QString("自動取得"));

  OnModalDialog([](QDialog& dialog) {
    Child<QRadioButton>(dialog, "radio1042")->click();
    Child<QPushButton>(dialog, "button1")->click();
  });
  Control<QPushButton>(CVireoDlg::kSettingsButton)->click();
  EXPECT_EQ(settings_->ReadInt("MltPingSettings", "HostForm", -1), 0);
  EXPECT_TRUE(HostCombo()->isHidden());
  EXPECT_FALSE(Control(CVireoDlg::kNetworkEdit)->isHidden());
  EXPECT_EQ(Control<QLabel>(CVireoDlg::kTargetLabel)->text(), QString("ネットワークアドレス"));
  EXPECT_EQ(Items(masks).count("自動取得"), 0);
  EXPECT_EQ(masks->currentIndex(), -1);
  EXPECT_EQ(window.focusWidget(), Control(CVireoDlg::kNetworkEdit));
}

TEST_F(MainWindowTest, TheAboutBoxNamesTheVersion) {
  CVireoDlg& window = Window();
  QString title;
  QStringList texts;
  OnModalDialog([&](QDialog& box) {
    title = box.windowTitle();
    for (QLabel* label : box.findChildren<QLabel*>()) {
      texts.append(label->text());
      EXPECT_LE(label->geometry().right(), box.width()) << label->text().toStdString();
    }
    box.accept();
  });
  window.ShowAboutBox();
  EXPECT_EQ(title, QString("ﾊﾞｰｼﾞｮﾝ情報 Vireo"));
  EXPECT_TRUE(texts.contains("Vireo Version 3.0"));
  EXPECT_TRUE(texts.contains("IPv4/IPv6 ネットワーク診断ツール " VIREO_VERSION)) << texts.join(u'|').toStdString();
}

}  // namespace
}  // namespace vireo::testing
