// Runs through the real window with scripted tool threads: start, rows,
// lamps, lookups, stop and the end of a run.
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>

#include <arpa/inet.h>

#include <algorithm>

#include <QJsonDocument>
#include <QJsonObject>

#include "main_window_fixture.h"
#include "net/local_interfaces.h"
#include "report/run_export.h"
#include "net/result_code.h"
#include "text/string_table.h"
#include "ui/main_interface_combo.h"
#include "layout/dialog_units.h"
#include "ui/help_host.h"
#include "ui/window_placement.h"
#include "ui/help_viewer.h"
#include "ui/lamp.h"
#include "ui/row_menu.h"
#include "workers/probe_total.h"
#include "support/scripted_probe_layer.h"
#include "workers/scripted_resolver.h"

namespace vireo::testing {
namespace {

struct ControlStates {
  QString start;
  bool startEnabled, settings, interfaces, host, mask, exit, log, closeItem;
};

ControlStates States(CVireoDlg& window) {
  std::unique_ptr<QMenu> menu = window.BuildSystemMenu();
  bool closeItem = false;
  for (QAction* action : menu->actions()) {
    if (action->text().startsWith("閉じる")) closeItem = action->isEnabled();
  }
  return {window.Control(CVireoDlg::kStartButton)->property("text").toString(),
          window.Control(CVireoDlg::kStartButton)->isEnabled(),
          window.Control(CVireoDlg::kSettingsButton)->isEnabled(),
          window.Control(CVireoDlg::kInterfaceCombo)->isEnabled(),
          window.Control(CVireoDlg::kHostCombo)->isEnabled(),
          window.Control(CVireoDlg::kMaskCombo)->isEnabled(),
          window.Control(CVireoDlg::kExitButton)->isEnabled(),
          window.Control(CVireoDlg::kLogButton)->isEnabled(),
          closeItem};
}

TEST_F(MainWindowTest, EmptyTargetBeepsAndStaysIdle) {
  CVireoDlg& window = Window();
  window.HandleToolRow(ResultRow{});
  window.SetHostText("   http:///path");
  window.StartRun();
  EXPECT_EQ(beeps_, 1);
  EXPECT_TRUE(started_.empty());
  EXPECT_FALSE(window.RunActive());
  EXPECT_EQ(StartButton()->text(), QString("開 始"));
  EXPECT_EQ(window.ResultList()->RowCount(), 1);  // the list stays as it was
}

TEST_F(MainWindowTest, AToolThatCannotBeMadeShowsOutOfMemoryAndStaysIdle) {
  CVireoDlg& window = Window();
  window.SetHostText("198.18.2.2");
  window.StartRun();  // no script: the factory makes no tool
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(messages_, std::vector<QString>{"メモリ不足です。"});
  EXPECT_FALSE(window.RunActive());
  EXPECT_EQ(StartButton()->text(), QString("開 始"));
  EXPECT_TRUE(Control(CVireoDlg::kSettingsButton)->isEnabled());
}

TEST_F(MainWindowTest, EnterInTheHostFieldStartsTheRun) {
  Window();
  script_ = [](ScriptedTool&) { return 1; };
  HostCombo()->setFocus();
  QTest::keyClicks(HostCombo()->lineEdit(), "198.18.2.2");
  QTest::keyClick(HostCombo()->lineEdit(), Qt::Key_Return);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].target, "198.18.2.2");
  ASSERT_TRUE(WaitForIdle());
}

TEST_F(MainWindowTest, APastedTextKeepsOnlyItsFirstLine) {
  Window();
  QLineEdit* boxes[] = {HostCombo()->lineEdit(), Control<QLineEdit>(CVireoDlg::kNetworkEdit)};
  for (const char* pasted : {"a.example\n[PingSettings]\nTestCount=9", "a.example\r\nb", "a.example\r"}) {
    for (QLineEdit* box : boxes) {
      box->setText("x");
      QApplication::clipboard()->setText(QString::fromLatin1(pasted));
      box->paste();
      EXPECT_EQ(box->text(), QString("xa.example")) << pasted;
    }
  }
}

TEST_F(MainWindowTest, ARunGoesFromIdleThroughRunningAndStoppingBackToIdle) {
  CVireoDlg& window = Window();
  Gate rowsPosted;
  StartScript([&](ScriptedTool& tool) {
    tool.PostResultRow(2, {"1", "", "", "    5ms", " 64", "ＯＫ"});
    rowsPosted.Open();
    while (!tool.QuitRequested()) CurrentThreadQueue().WaitForWake(-1);
    return 1;
  }, "  http://198.18.2.2/index.html ");
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].target, "198.18.2.2");
  EXPECT_EQ(started_[0].mode, kConnectionTest);
  EXPECT_EQ(started_[0].interfaceAddress, 0u);
  EXPECT_NE(window.RunningThreadId(), 0u);
  rowsPosted.Wait();
  ASSERT_TRUE(WaitUntil([&] { return window.ResultList()->RowCount() == 1; }));

  ControlStates running = States(window);
  EXPECT_EQ(running.start, QString("停 止"));
  EXPECT_TRUE(running.startEnabled);
  EXPECT_FALSE(running.settings || running.interfaces || running.host || running.mask ||
               running.exit || running.log || running.closeItem);
  EXPECT_TRUE(window.ModeButton(kRouteTrace)->isEnabled());
  EXPECT_EQ(Window().focusWidget(), StartButton());

  StartButton()->click();  // stop
  ControlStates stopping = States(window);
  EXPECT_EQ(stopping.start, QString("停 止"));
  EXPECT_FALSE(stopping.startEnabled);

  ASSERT_TRUE(WaitForIdle());
  ControlStates idle = States(window);
  EXPECT_EQ(idle.start, QString("開 始"));
  EXPECT_TRUE(idle.startEnabled && idle.settings && idle.interfaces && idle.host && idle.exit &&
              idle.log && idle.closeItem);
  EXPECT_FALSE(idle.mask);
  EXPECT_EQ(beeps_, 0);  // a stopped run is silent
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(settings_->ReadString("Input", "000"), "198.18.2.2");
}

TEST_F(MainWindowTest, AHostSearchRunInTheNetworkFormLocksTheNetworkAndMaskInputs) {
  settings_->WriteInt("MltPingSettings", "HostForm", 0);
  CVireoDlg& window = Window();
  window.SwitchMode(kHostSearch);
  auto* network = Control<QLineEdit>(CVireoDlg::kNetworkEdit);
  auto* masks = Control<QComboBox>(CVireoDlg::kMaskCombo);
  network->setText("198.18.4.0");
  masks->setCurrentText("255.255.255.0");
  script_ = [](ScriptedTool& tool) {
    while (!tool.QuitRequested()) CurrentThreadQueue().WaitForWake(-1);
    return 1;
  };
  window.StartRun();
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].target, "198.18.4.0");
  EXPECT_EQ(started_[0].subnetMask, inet_addr("255.255.255.0"));
  EXPECT_FALSE(network->isEnabled());
  EXPECT_FALSE(masks->isEnabled());
  window.RequestStop();
  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(network->isEnabled());
  EXPECT_TRUE(masks->isEnabled());
}

TEST_F(MainWindowTest, AHostSearchTargetWithAPrefixIsKeptWholeAndItsMaskShowsWhileItRuns) {
  struct Case {
    ToolMode mode;
    const char* typed;
    const char* target;  // as the tool gets it
    const char* shown;   // in the mask list while the run goes (host search)
    const char* recorded = nullptr;  // the exports' mask when the list does not give it
  };
  const char* automatic = "自動取得";
  const Case cases[] = {
      {kHostSearch, "198.18.4.0/24", "198.18.4.0/24", "255.255.255.0"},
      {kHostSearch, " 172.16.4.9/22 ", "172.16.4.9/22", "255.255.252.0"},
      {kHostSearch, "198.18.4.0/30", "198.18.4.0/30", "255.255.255.252"},
      // No number: the tool refuses it; the list stays. (A prefix beyond the
      // list is refused before any tool: see below.)
      {kHostSearch, "198.18.4.0/abc", "198.18.4.0/abc", automatic},
      // A URL keeps its rule, and other modes never take a prefix.
      {kHostSearch, "http://198.18.4.9/24", "198.18.4.9", automatic},
      {kConnectionTest, "198.18.4.9/24", "198.18.4.9", nullptr},
      // IPv6: the list is IPv4's; the exports record the typed prefix, if any.
      {kHostSearch, "2001:db8:18:4::10/124", "2001:db8:18:4::10/124", automatic, "/124"},
      {kHostSearch, "ff02::1%eth0", "ff02::1%eth0", automatic, "none"},
  };
  CVireoDlg& window = Window();
  auto* masks = Control<QComboBox>(CVireoDlg::kMaskCombo);
  script_ = [](ScriptedTool& tool) {
    while (!tool.QuitRequested()) CurrentThreadQueue().WaitForWake(-1);
    return 1;
  };
  for (const Case& c : cases) {
    window.SwitchMode(kHostSearch);
    ASSERT_EQ(masks->currentText(), QString::fromUtf8(automatic));
    window.SwitchMode(c.mode);
    window.SetHostText(QString::fromUtf8(c.typed));
    window.StartRun();
    ASSERT_TRUE(window.RunActive()) << c.typed;
    EXPECT_EQ(started_.back().target, c.target) << c.typed;
    if (c.shown != nullptr) {
      EXPECT_EQ(masks->currentText(), QString::fromUtf8(c.shown)) << c.typed;
    }
    if ((c.shown != nullptr && c.shown != automatic) || c.recorded != nullptr) {
      // The exports record the mask the sweep uses, not the list's choice.
      const auto& used = window.LastRun().settings;
      const auto mask = std::find_if(used.begin(), used.end(), [](const NamedValue& v) { return v.name == "mask"; });
      ASSERT_NE(mask, used.end()) << c.typed;
      EXPECT_EQ(std::get<std::string>(mask->value), c.recorded != nullptr ? c.recorded : c.shown) << c.typed;
    }
    window.RequestStop();
    ASSERT_TRUE(WaitForIdle()) << c.typed;
    if (c.shown != nullptr) {
      EXPECT_EQ(masks->currentText(), QString::fromUtf8(automatic)) << c.typed << ": the choice returns";
    }
  }
}

// The access error's hint names the right the run lacked: with the echo
// sockets allowed, a host search asking for its mask lacked the raw socket
// of the mask request; without them, the echo socket's.
TEST_F(MainWindowTest, TheAccessHintNamesTheRightTheRunLacked) {
  CVireoDlg& window = Window();
  window.SwitchMode(kHostSearch);
  ASSERT_EQ(Control<QComboBox>(CVireoDlg::kMaskCombo)->currentText(), QString::fromUtf8("自動取得"));
  const QString maskHint = QString::fromStdString(MessageTextForId(kMaskRightHint)).section("%1", 0, 0);
  const QString echoHint = QString::fromStdString(MessageTextForId(kEchoRightHint)).section("%1", 0, 0);
  struct Case {
    ProbeWay way;
    ToolMode mode;
    QString hint;
  };
  const Case cases[] = {
      {ProbeWay::kDatagram, kHostSearch, maskHint},
      {ProbeWay::kUdpOnly, kHostSearch, echoHint},
      {ProbeWay::kUdpOnly, kConnectionTest, echoHint},
      {ProbeWay::kDatagram, kConnectionTest, echoHint},
  };
  for (const Case& c : cases) {
    auto script = std::make_shared<ProbeScript>();
    script->way = c.way;
    ScopedScriptedLayers layers(script);
    window.SwitchMode(c.mode);
    messages_.clear();
    StartScript([](ScriptedTool&) { return 10013; });
    ASSERT_TRUE(WaitForIdle());
    ASSERT_EQ(messages_.size(), 1u);
    const QStringList lines = messages_[0].split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString::fromUtf8("ソケットエラーです。    Code: WSAEACCES"));
    EXPECT_TRUE(lines[1].startsWith(c.hint)) << static_cast<int>(c.way) << " " << c.mode << ": "
                                             << lines[1].toStdString();
  }
}

TEST_F(MainWindowTest, ATargetTheRulesRefuseShowsItsMessageAndStartsNoTool) {
  struct Case {
    ToolMode mode;
    const char* typed;
    const char* message;
  };
  const char* range = "サブネットマスクは /22 ～ /30 （255.255.252.0 ～ 255.255.255.252）を指定してください。";
  const Case cases[] = {
      {kHostSearch, "198.18.4.0/0", range},
      {kHostSearch, "198.18.4.0/21", range},
      {kHostSearch, "198.18.4.0/31", range},
      {kHostSearch, "198.18.4.0/32", range},
      {kHostSearch, "2001:db8:18:4::/64",
       "IPv6 のアドレス範囲が大き過ぎます。\nプレフィックス長は /120 ～ /128 を指定してください。"},
      {kConnectionTest, "2001:db8::2%lo",
       "ゾーン（%eth0 など）は、リンクローカルアドレス（fe80::/10、ff02::/16）にだけ付けられます。\n"
       "グローバルアドレスはゾーンを付けずに入力してください。"},
      {kRouteTrace, "198.18.211.2 198.18.211.7", "ＩＰアドレスが不明か、無効です。"},
  };
  CVireoDlg& window = Window();
  for (const Case& c : cases) {
    messages_.clear();
    window.SwitchMode(c.mode);
    window.SetHostText(QString::fromUtf8(c.typed));
    window.StartRun();
    EXPECT_TRUE(started_.empty()) << c.typed;
    EXPECT_FALSE(window.RunActive()) << c.typed;
    EXPECT_EQ(messages_, std::vector<QString>{QString::fromUtf8(c.message)}) << c.typed;
  }
}

TEST_F(MainWindowTest, TheExportsOfAnIPv6RunNameItsSourceAndInterface) {
  // The loopback's IPv6 address stands for any: the route to it leaves from it.
  const IpAddress loopback6 = *IpAddress::Parse("::1");
  if (!InterfaceHolding(loopback6)) GTEST_SKIP() << "this machine has no IPv6 on its loopback";
  Window();
  auto* interfaces = static_cast<InterfaceComboBox*>(Control<QComboBox>(CVireoDlg::kInterfaceCombo));
  interfaces->SetAddressSource([] {
    return std::vector<IpAddress>{IpAddress::FromIPv4(htonl(0x7F000001)), *IpAddress::Parse("::1")};
  });
  const std::string loopbackName = InterfaceHolding(loopback6)->interface;
  const struct {
    int entry;  // in the interface list: 0 自動, 1 127.0.0.1, 2 ::1
    const char* target;
    const char* source;  // as the export names it
  } cases[] = {{0, "::1", "::1"}, {2, "::1", "::1"}, {2, "[0:0::1]", "::1"}, {1, "127.0.0.1", "127.0.0.1"},
               // A choice of the other family names only the link: the route's own.
               {1, "::1", "::1"}};
  for (const auto& c : cases) {
    interfaces->showPopup();
    interfaces->hidePopup();
    interfaces->setCurrentIndex(c.entry);
    StartScript([](ScriptedTool&) { return 0; }, QString::fromUtf8(c.target));
    ASSERT_TRUE(WaitForIdle()) << c.target;
    const RunRecord& run = Window().LastRun();
    EXPECT_EQ(run.sourceAddress.ToString(), c.source) << c.target;
    EXPECT_EQ(run.sourceInterface, loopbackName) << c.target;
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(FormatRunJson(run))).object();
    EXPECT_EQ(json["source_address"].toString().toStdString(), c.source) << c.target;
    EXPECT_EQ(json["source_interface"].toString().toStdString(), loopbackName) << c.target;
  }
}

TEST_F(MainWindowTest, TheRunsNoteShowsWhileItRunsAndStaysBesideTheSummary) {
  const QString note = QString::fromUtf8("サブネットマスク 255.255.255.0 はインタフェース lab0 から");
  const QString summary = QString::fromUtf8("Status ：  OK 0    Total 254   ");
  Window().SwitchMode(kHostSearch);
  for (const bool withRow : {true, false}) {
    StartScript([&](ScriptedTool& tool) {
      ProbeTotal = 254;
      tool.Owner()->PostToolStatus(tool.ThreadId(), note.toStdString());
      if (withRow) tool.PostResultRow(0, {"3", "", "", "", "", "タイムアウト"});
      return 0;
    });
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(Status(), withRow ? summary + "  " + note : note);
  }
}

TEST_F(MainWindowTest, ACompletedRunSortsSummarisesAndBeeps) {
  CVireoDlg& window = Window();
  StartScript([](ScriptedTool& tool) {
    ProbeTotal = 3;
    tool.PostResultRow(2, {"2", "198.18.  2.  2", "target", "    8ms", " 64", "ＯＫ"});
    tool.PostResultRow(0, {"3", "", "", "", "", "タイムアウト"});
    tool.PostResultRow(2, {"1", "198.18.  2.  2", "target", "   12ms", " 64", "ＯＫ"});
    return 0;
  });
  ASSERT_TRUE(WaitForIdle());
  // Loss beside the summary line; the rows carry no microseconds, so no jitter.
  EXPECT_EQ(Status(), QString::fromUtf8("Time ：  Min 8ms    Max 12ms    Avg 10.0ms            "
                                        "Status ：  OK 2    Total 3   Loss 33.3%"));
  EXPECT_EQ(Control(CVireoDlg::kStatusLine)->toolTip(), Status()) << "a clipped line is read here";
  EXPECT_EQ(beeps_, 1);
  ResultListView* list = window.ResultList();
  ASSERT_EQ(list->RowCount(), 3);
  EXPECT_EQ(list->CellText(0, 0), QString("1"));
  EXPECT_EQ(list->CellText(2, 0), QString("3"));
  EXPECT_TRUE(Control(CVireoDlg::kLogButton)->isEnabled());
}

TEST_F(MainWindowTest, AnErrorCodeShowsItsMessageWithoutBeepOrSort) {
  CVireoDlg& window = Window();
  StartScript([](ScriptedTool& tool) {
    tool.PostResultRow(2, {"2", "", "", "    8ms", "", "ＯＫ"});
    tool.PostResultRow(2, {"1", "", "", "    9ms", "", "ＯＫ"});
    return 10065;
  });
  ASSERT_TRUE(WaitForIdle());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], QString("ソケットエラーです。    Code: WSAEHOSTUNREACH"));
  EXPECT_EQ(beeps_, 0);
  EXPECT_EQ(window.ResultList()->CellText(0, 0), QString("2"));  // arrival order kept
  EXPECT_FALSE(Status().isEmpty());                               // the rows still count
}

TEST_F(MainWindowTest, ANameLookupKeepsItsRowOrderHasNoSummaryAndKeepsSettingsLocked) {
  CVireoDlg& window = Window();
  window.SwitchMode(kNameLookup);
  StartScript(
      [](ScriptedTool& tool) {
        tool.PostResultRow(7, {" - ", "198. 18.  2.  3", "b.lab"});
        tool.PostResultRow(7, {" - ", "198. 18.  2.  1", "a.lab"});
        return 0;
      },
      "b.lab");
  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(beeps_, 1);
  EXPECT_EQ(window.ResultList()->CellText(0, 2), QString("b.lab"));  // not sorted
  EXPECT_TRUE(Status().isEmpty());
  EXPECT_TRUE(Control(CVireoDlg::kLogButton)->isEnabled());
  EXPECT_TRUE(HostCombo()->isEnabled());
  EXPECT_FALSE(Control(CVireoDlg::kSettingsButton)->isEnabled());
  EXPECT_FALSE(Control(CVireoDlg::kInterfaceCombo)->isEnabled());
}

TEST_F(MainWindowTest, AnUnknownCodeShowsTheGeneralError) {
  Window();
  StartScript([](ScriptedTool&) { return 4711; });
  ASSERT_TRUE(WaitForIdle());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], QString("エラーが発生しました。"));
}

TEST_F(MainWindowTest, ACompletedRunWithoutRowsBeepsAndLeavesTheStatusEmpty) {
  Window();
  StartScript([](ScriptedTool&) { return 0; });
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(beeps_, 1);
  EXPECT_TRUE(Status().isEmpty());
  EXPECT_FALSE(Control(CVireoDlg::kLogButton)->isEnabled());
}

TEST_F(MainWindowTest, ANewRunClearsThePreviousRunsSummary) {
  Window();
  StartScript([](ScriptedTool& tool) {
    ProbeTotal = 1;
    tool.PostResultRow(2, {"1", "", "", "    8ms", " 64", "ＯＫ"});
    return 0;
  });
  ASSERT_TRUE(WaitForIdle());
  ASSERT_FALSE(Status().isEmpty());
  StartScript([](ScriptedTool&) { return 0; });
  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(Status().isEmpty());
}

// The limit, not memory, ended the run: its own message, and the rows stay
// for the exports.
TEST_F(MainWindowTest, The3001stRowEndsTheRunWithTheRowLimitsOwnMessage) {
  CVireoDlg& window = Window();
  StartScript([](ScriptedTool& tool) {
    for (int i = 1; i <= 3001; ++i) {
      if (!tool.PostResultRow(2, {std::to_string(i), "", "", "", "", "ＯＫ"})) return 9999;
    }
    return 0;
  });
  ASSERT_TRUE(WaitForIdle(60000));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], QString::fromStdString(MessageTextForId(kRowLimitReached)));
  EXPECT_NE(messages_[0], QString("メモリ不足です。"));
  EXPECT_EQ(window.ResultList()->RowCount(), 3000);
  EXPECT_TRUE(Control(CVireoDlg::kLogButton)->isEnabled());
}

QStringList FirstColumn(ResultListView* list) {
  QStringList cells;
  for (int row = 0; row < list->RowCount(); ++row) cells.append(list->CellText(row, 0));
  return cells;
}

void ClickHeader(ResultListView* list, int section) {
  QHeaderView* header = list->header();
  const QPoint centre(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                      header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

TEST_F(MainWindowTest, AHostSearchEndsInHostOrderAndHeadersSortOnlyAfterTheRun) {
  CVireoDlg& window = Window();
  window.SwitchMode(kHostSearch);
  Gate headersClicked;
  StartScript([&](ScriptedTool& tool) {
    tool.PostResultRow(2, {"12", "198. 18.  2. 12", "c.lab", "    3ms", " 64", "ＯＫ"});
    tool.PostResultRow(2, {"3", "198. 18.  2.  3", "a.lab", "    1ms", " 64", "ＯＫ"});
    tool.PostResultRow(2, {"200", "198. 18.  2.200", "b.lab", "    2ms", " 64", "ＯＫ"});
    headersClicked.Wait();
    return 0;
  });
  ResultListView* list = window.ResultList();
  ASSERT_TRUE(WaitUntil([&] { return list->RowCount() == 3; }));
  for (int section = 0; section < 6; ++section) ClickHeader(list, section);
  EXPECT_EQ(FirstColumn(list), QStringList({"12", "3", "200"})) << "no sort during a run";
  EXPECT_EQ(list->SortColumn(), -1);
  headersClicked.Open();
  ASSERT_TRUE(WaitForIdle());

  EXPECT_EQ(FirstColumn(list), QStringList({"3", "12", "200"}));
  ClickHeader(list, 0);
  EXPECT_EQ(FirstColumn(list), QStringList({"200", "12", "3"}));
  ClickHeader(list, 0);
  EXPECT_EQ(FirstColumn(list), QStringList({"3", "12", "200"}));
  ClickHeader(list, 2);
  EXPECT_EQ(FirstColumn(list), QStringList({"3", "200", "12"})) << "by host name";
}

TEST_F(MainWindowTest, TheRowMenusHostSearchStartsAtOnceInTheHostNameForm) {
  settings_->WriteInt("MltPingSettings", "HostForm", 0);
  CVireoDlg& window = Window();
  ResultRow row;
  row.state = 2;
  std::strcpy(row.column0, "1");
  std::strcpy(row.column1, "192.168.  1. 10");
  std::strcpy(row.column2, "host.example");
  window.HandleToolRow(row);
  std::vector<PopupItem> offered;
  ResultListView* list = window.ResultList();
  list->SetPopupRunner([&](const std::vector<PopupItem>& items, const QPoint&, QWidget*) {
    offered = items;
    return static_cast<int>(kCommandHostSearch);
  });
  script_ = [](ScriptedTool&) { return 1; };
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(0, 2)).center());

  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered.front().text, QString("ホスト検索 - [ 192.168.1.10 ]"));
  EXPECT_EQ(window.CurrentMode(), kHostSearch);
  EXPECT_EQ(settings_->ReadInt("MltPingSettings", "HostForm", -1), 1);
  EXPECT_FALSE(HostCombo()->isHidden());
  EXPECT_TRUE(Control(CVireoDlg::kNetworkEdit)->isHidden());
  ASSERT_EQ(started_.size(), 1u) << "started at once";
  EXPECT_EQ(started_[0].mode, kHostSearch);
  EXPECT_EQ(started_[0].target, "192.168.1.10");
  EXPECT_EQ(started_[0].subnetMask, 0u) << "the mask is asked for";
  ASSERT_TRUE(WaitForIdle());
}

TEST_F(MainWindowTest, LampsFollowTheToolAndIgnoreNumbersOutsideOneToFour) {
  CVireoDlg& window = Window();
  EXPECT_EQ(window.HandleToolLamp(0, 1), 0);
  EXPECT_EQ(window.HandleToolLamp(5, 1), 0);
  for (int lamp = 1; lamp <= 4; ++lamp) EXPECT_FALSE(window.LampControl(lamp)->Lit());

  EXPECT_EQ(window.HandleToolLamp(3, 1), 1);
  EXPECT_TRUE(window.LampControl(3)->Lit());
  const int changes = window.LampControl(3)->Changes();
  EXPECT_EQ(window.HandleToolLamp(3, 7), 1);  // any non-zero state is on: nothing to repaint
  EXPECT_EQ(window.LampControl(3)->Changes(), changes);
  EXPECT_EQ(window.HandleToolLamp(3, 0), 1);
  EXPECT_FALSE(window.LampControl(3)->Lit());

  Gate lit;
  Gate finish;
  StartScript([&](ScriptedTool& tool) {
    tool.SetLamp(2, true);
    tool.SetLamp(4, true);
    lit.Open();
    finish.Wait();
    tool.SetLamp(2, false);
    return 1;
  });
  lit.Wait();
  EXPECT_TRUE(WaitUntil([&] { return window.LampControl(2)->Lit() && window.LampControl(4)->Lit(); }));
  finish.Open();
  ASSERT_TRUE(WaitForIdle());
  EXPECT_FALSE(window.LampControl(2)->Lit());
}

TEST_F(MainWindowTest, LookupsOnTheWindowThreadArePendingUntilTheAnswerArrives) {
  auto resolver = std::make_shared<ScriptedResolver>();
  resolver->byName["lab-target"] = HostAnswer{0, HostEntry{"lab-target", {"alias"}, 4, {htonl(0xC6120202)}}};
  resolver->HoldAnswers();
  CVireoDlg& window = Window(resolver);
  ASSERT_EQ(window.RequestHostByName(0, "lab-target"), 0);
  const HostEntry* entry = nullptr;
  EXPECT_EQ(window.PollHostResult(0, &entry), 0);
  EXPECT_EQ(entry, nullptr);  // pending
  resolver->ReleaseAnswers();
  ASSERT_TRUE(WaitUntil([&] { return window.PollHostResult(0, &entry) != 0 || entry != nullptr; }));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->officialName, "lab-target");
  EXPECT_EQ(entry->addresses, std::vector<uint32_t>{htonl(0xC6120202)});

  ASSERT_EQ(window.RequestHostByName(0, "nowhere"), 0);
  ASSERT_TRUE(WaitUntil([&] {
    entry = nullptr;
    return window.PollHostResult(0, &entry) != 0;
  }));
  EXPECT_EQ(window.PollHostResult(0, &entry), 11001);
}

TEST_F(MainWindowTest, ToolThreadsResolveThroughTheWindow) {
  auto resolver = std::make_shared<ScriptedResolver>();
  resolver->byName["lab-target"] = HostAnswer{0, HostEntry{"lab-target", {}, 4, {htonl(0xC6120202)}}};
  resolver->byAddress[htonl(0xC6120202)] = HostAnswer{0, HostEntry{"lab-target.lab  ", {}, 4, {}}};
  resolver->byPort[{80, "tcp"}] = ServiceAnswer{0, ServiceEntry{"http", {}, 80, "tcp"}};
  CVireoDlg& window = Window(resolver);
  uint32_t address = 0;
  std::string name, unknown, service;
  StartScript([&](ScriptedTool& tool) {
    if (!tool.ResolveIPv4("lab-target", &address)) return 9998;
    if (!tool.LookupHostName(address, &name)) return 9998;
    if (!tool.LookupHostName(htonl(0xC6120203), &unknown)) return 9998;
    if (!tool.LookupServiceName(80, true, &service)) return 9998;
    return 1;
  });
  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(address, htonl(0xC6120202));
  EXPECT_EQ(name, "lab-target.lab");
  EXPECT_EQ(unknown, "＜不明＞");
  EXPECT_EQ(service, "http");
  EXPECT_FALSE(window.LampControl(1)->Lit());
}

TEST_F(MainWindowTest, AStopDuringASlowLookupEndsTheRunWithLampOneOff) {
  auto resolver = std::make_shared<ScriptedResolver>();
  resolver->HoldAnswers();
  CVireoDlg& window = Window(resolver);
  StartScript([&](ScriptedTool& tool) {
    uint32_t address = 0;
    return tool.ResolveIPv4("slow.lab", &address) ? 0 : 1;
  });
  ASSERT_TRUE(WaitUntil([&] { return window.LampControl(1)->Lit(); }));
  window.RequestStop();
  ASSERT_TRUE(WaitForIdle());
  EXPECT_FALSE(window.LampControl(1)->Lit());
  EXPECT_EQ(beeps_, 0);
  EXPECT_TRUE(messages_.empty());
  resolver->ReleaseAnswers();
}

TEST_F(MainWindowTest, AnotherModeDuringARunStopsItAndDropsItsLateRows) {
  CVireoDlg& window = Window();
  Gate switched;
  StartScript([&](ScriptedTool& tool) {
    switched.Wait();
    tool.PostResultRow(2, {"1", "", "", "    1ms", "", "ＯＫ"});
    while (!tool.QuitRequested()) CurrentThreadQueue().WaitForWake(-1);
    return 1;
  });
  window.ModeButton(kRouteTrace)->click();
  EXPECT_EQ(window.CurrentMode(), kRouteTrace);
  EXPECT_FALSE(StartButton()->isEnabled());
  EXPECT_FALSE(Control(CVireoDlg::kSettingsButton)->isEnabled());  // until the run ends
  switched.Open();
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(window.ResultList()->RowCount(), 0);
  EXPECT_TRUE(Control(CVireoDlg::kSettingsButton)->isEnabled());
  EXPECT_FALSE(Control(CVireoDlg::kMaskCombo)->isEnabled());
}

TEST_F(MainWindowTest, ClosingDuringARunWaitsForItsEnd) {
  CVireoDlg& window = Window();
  StartScript([](ScriptedTool& tool) {
    while (!tool.QuitRequested()) CurrentThreadQueue().WaitForWake(-1);
    return 1;
  });
  window.reject();  // Escape
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(StartButton()->isEnabled());
  window.close();  // the window manager's close: stops, then closes
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(StartButton()->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return !window.isVisible(); }));
  EXPECT_FALSE(window.RunActive());
}

TEST_F(MainWindowTest, PlacementIsRestoredOnlyWhenAllFourValuesAreStored) {
  settings_->WriteInt("Interface", "x", 10);
  settings_->WriteInt("Interface", "y", 20);
  settings_->WriteInt("Interface", "cx", 600);
  settings_->WriteInt("Interface", "cy", 500);
  CVireoDlg& window = Window();
  // The client rectangle is stored, so a window manager's frame never adds up.
  EXPECT_EQ(window.geometry().topLeft(), QPoint(10, 20));
  EXPECT_EQ(window.geometry().height(), 500);
  const int fixedWidth = window.width();
  EXPECT_EQ(window.minimumWidth(), window.maximumWidth());  // only the height changes

  window.setGeometry(30, 40, fixedWidth, 450);
  window.accept();
  EXPECT_EQ(settings_->ReadInt("Interface", "x", -1), 30);
  EXPECT_EQ(settings_->ReadInt("Interface", "y", -1), 40);
  EXPECT_EQ(settings_->ReadInt("Interface", "cy", -1), 450);
  EXPECT_EQ(settings_->ReadInt("Interface", "cx", -1), fixedWidth);
}

TEST_F(MainWindowTest, AStoredPlacementOffTheScreenOrLargerThanItGivesTheTemplateSize) {
  struct Case {
    const char* what;
    int x, y, cx, cy;
  } cases[] = {{"far off to the left and up", -100000, -100000, 600, 400},
               {"below every screen", 10, 100000, 600, 400},
               {"taller than any screen", 10, 20, 600, 2147483647},
               {"wider than any screen", 10, 20, 2147483647, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings_->WriteInt("Interface", "x", c.x);
    settings_->WriteInt("Interface", "y", c.y);
    settings_->WriteInt("Interface", "cx", c.cx);
    settings_->WriteInt("Interface", "cy", c.cy);
    window_.reset();
    CVireoDlg& window = Window();
    const DialogUnits units(window.font());
    EXPECT_EQ(window.size(), QSize(units.X(346), units.Y(244)));
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window.geometry())) << window.geometry().x() << "," << window.geometry().y();
    window.accept();
    EXPECT_EQ(settings_->ReadInt("Interface", "cy", -1), units.Y(244));
  }
}

TEST_F(MainWindowTest, PartialPlacementIsIgnored) {
  settings_->WriteInt("Interface", "x", 10);
  settings_->WriteInt("Interface", "y", 20);
  settings_->WriteInt("Interface", "cx", 600);
  CVireoDlg& window = Window();
  const QRect list = window.Control(CVireoDlg::kResultList)->geometry();
  const QRect status = window.Control(CVireoDlg::kStatusLine)->geometry();
  EXPECT_EQ(status.bottom(), window.rect().bottom() - 4);
  EXPECT_EQ(list.bottom(), status.top() - 5);
  window.resize(window.width(), window.height() + 100);
  EXPECT_EQ(window.Control(CVireoDlg::kResultList)->height(), list.height() + 100);
}

TEST(UsablePlacementTest, APlaceWhoseTitleBarIsOnNoScreenOrASizeLargerThanTheScreenIsRefused) {
  // Two screens side by side; the right one is shorter.
  const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 720)};
  const int title = 24;
  struct Case {
    const char* what;
    int x, y, cx, cy;
    bool usable;
  } cases[] = {{"on the first screen", 100, 100, 700, 500, true},
               {"on the second screen", 2000, 50, 700, 500, true},
               {"at the top", 100, 0, 700, 500, true},
               {"title bar above the top", 100, -20, 700, 500, false},
               {"far off", -100000, -100000, 700, 500, false},
               {"below every screen", 100, 5000, 700, 500, false},
               {"only a sliver left of the first screen", -690, 100, 700, 500, false},
               {"taller than the screen it is on", 2000, 50, 700, 800, false},
               {"absurdly tall", 100, 100, 700, 2147483647, false},
               {"no size", 100, 100, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<QRect> usable = UsablePlacement(c.x, c.y, c.cx, c.cy, title, screens);
    ASSERT_EQ(usable.has_value(), c.usable);
    if (usable) {
      EXPECT_EQ(*usable, QRect(c.x, c.y, c.cx, c.cy));
    }
  }
}

TEST_F(MainWindowTest, F1OpensTheHelpOfTheCurrentMode) {
  CVireoDlg& window = Window();
  const struct {
    ToolMode mode;
    const char* page;
  } cases[] = {{kRouteTrace, "route_trace.html"}, {kServiceSearch, "service_search.html"},
               {kConnectionTest, "connection_test.html"}};
  for (const auto& c : cases) {
    window.SwitchMode(c.mode);
    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_EQ(window.Help().Viewer()->CurrentPage(), QString(c.page));
  }
}

TEST_F(MainWindowTest, TheHelpContentsOpenOnceAtTheFirstShowing) {
  settings_->WriteInt("Interface", "ecf", 0);
  CVireoDlg& window = Window();
  EXPECT_TRUE(window.Help().Visible());
  EXPECT_EQ(window.Help().Viewer()->CurrentPage(), QString("index.html"));
  EXPECT_EQ(settings_->ReadInt("Interface", "ecf", 0), 1);
  window.Help().ShowTopic(0x20000 + 102);
  EXPECT_EQ(window.Help().Viewer()->CurrentPage(), QString("main_window.html"));
  window.accept();
  EXPECT_FALSE(window.Help().Visible());  // the help goes with the main window
}

// Picks an item of the menu the next click opens and notes what the menu offered and where.
struct PopupPick {
  explicit PopupPick(QString wanted) : choice(std::move(wanted)) {
    QObject::connect(&poll, &QTimer::timeout, [this] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      poll.stop();
      at = menu->pos();
      for (QAction* action : menu->actions()) {
        offered.append(action->isSeparator() ? "-" : action->text());
        if (action->text() == choice) menu->setActiveAction(action);
      }
      QTest::keyClick(menu, Qt::Key_Return);
    });
    poll.start(10);
  }

  QString choice;
  QStringList offered;
  QPoint at;
  QTimer poll;
};

TEST_F(MainWindowTest, TheHelpButtonOpensItsMenuBelowItAndShowsTheScreenOrTheFinder) {
  CVireoDlg& window = Window();
  auto* button = Control<QPushButton>(CVireoDlg::kHelpButton);
  HelpViewer* viewer = window.Help().Viewer();
  const std::pair<const char*, std::function<bool()>> cases[] = {
      {"画面", [&] { return viewer->CurrentPage() == "main_window.html"; }},
      {"目次", [&] { return viewer->FinderTab() == 1; }},
  };
  for (const auto& [choice, shown] : cases) {
    PopupPick pick(choice);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(pick.offered, QStringList({"画面", "目次", "-", "キャンセル"}));
    EXPECT_EQ(pick.at, button->mapToGlobal(QPoint(0, button->height())));
    EXPECT_TRUE(window.Help().Visible()) << choice;
    EXPECT_TRUE(shown()) << choice;
  }
}

TEST_F(MainWindowTest, SystemMenuGreysSizeAlwaysAndCloseDuringARun) {
  CVireoDlg& window = Window();
  std::unique_ptr<QMenu> menu = window.BuildSystemMenu();
  QStringList texts;
  for (QAction* action : menu->actions()) {
    texts.append(action->isSeparator() ? "-" : action->text());
    if (action->text().startsWith("サイズ変更")) {
      EXPECT_FALSE(action->isEnabled());
    }
  }
  EXPECT_EQ(texts, QStringList({"最小化 (&N)", "サイズ変更 (&S)", "-", "閉じる (&C)\tAlt+F4", "-",
                                "ヘルプ目次 (&H)...", "バージョン情報 (&A)..."}));
}

}  // namespace
}  // namespace vireo::testing
