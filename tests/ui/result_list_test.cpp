#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTimer>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <QFontMetrics>

#include <gtest/gtest.h>

#include "list_fixtures.h"
#include "ui/result_list_view.h"
#include "ui/cp932_text.h"
#include "ui/row_icons.h"

namespace vireo::testing {
namespace {

class ResultListTest : public ::testing::Test {
 protected:
  ResultListTest() : list(window) {
    window.list = &list;
    list.resize(900, 400);
  }

  void SwitchTo(ToolMode mode) {
    window.mode = mode;
    list.SetColumns(mode);
  }

  std::vector<std::string> Column(int column) const {
    std::vector<std::string> texts;
    for (int row = 0; row < list.RowCount(); ++row) texts.push_back(list.CellText(row, column).toStdString());
    return texts;
  }

  FakeMainWindow window;
  ResultListView list;
};

using Texts = std::vector<std::string>;

TEST_F(ResultListTest, HostSearchSortsByNumberAscendingThenTogglesOnEachClick) {
  SwitchTo(kHostSearch);
  for (const char* host : {"12", "3", "200", "1", "25"}) {
    list.AppendRow(MakeRow(2, {host, " 10.  0.  0.  1", "", "  1ms", "64", "ＯＫ"}), kHostSearch);
  }
  // The run's end sorts by column 0 from no sort column.
  list.ResetSortColumn();
  list.SortRows(0);
  EXPECT_EQ(Column(0), (Texts{"1", "3", "12", "25", "200"}));
  list.SortRows(0);
  EXPECT_EQ(Column(0), (Texts{"200", "25", "12", "3", "1"}));
  EXPECT_TRUE(list.SortDescending());
  list.SortRows(0);
  EXPECT_EQ(Column(0), (Texts{"1", "3", "12", "25", "200"}));
}

TEST_F(ResultListTest, HeaderClickSortsAndANewColumnStartsAscending) {
  SwitchTo(kConnectionTest);
  list.show();
  const char* addresses[] = {"192.168.  1. 10", " 10.  0.  0.  2", "192.168.  1.  9", "172. 16.  0.  1"};
  int number = 1;
  for (const char* address : addresses) {
    list.AppendRow(MakeRow(2, {std::to_string(number++).c_str(), address, "", "", "", ""}), kConnectionTest);
  }
  QHeaderView* header = list.header();
  const auto clickHeader = [&](int section) {
    const QPoint centre(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
  };
  clickHeader(1);
  EXPECT_EQ(list.SortColumn(), 1);
  EXPECT_EQ(Column(1), (Texts{" 10.  0.  0.  2", "172. 16.  0.  1", "192.168.  1.  9", "192.168.  1. 10"}));
  clickHeader(1);
  EXPECT_EQ(Column(1), (Texts{"192.168.  1. 10", "192.168.  1.  9", "172. 16.  0.  1", " 10.  0.  0.  2"}));
  clickHeader(0);
  EXPECT_FALSE(list.SortDescending());
  EXPECT_EQ(Column(0), (Texts{"1", "2", "3", "4"}));
}

TEST_F(ResultListTest, NoSortWhileRunningOrWithFewerThanTwoRows) {
  SwitchTo(kConnectionTest);
  list.AppendRow(MakeRow(2, {"2", "", "b", "", "", ""}), kConnectionTest);
  list.SortRows(0);
  EXPECT_EQ(list.SortColumn(), -1) << "one row";
  list.AppendRow(MakeRow(2, {"1", "", "a", "", "", ""}), kConnectionTest);
  window.running = true;
  for (int column = 0; column < 6; ++column) list.SortRows(column);
  EXPECT_EQ(Column(0), (Texts{"2", "1"}));
  EXPECT_EQ(list.SortColumn(), -1);
}

TEST_F(ResultListTest, NameLookupIgnoresItsEmptyFirstColumnAndSortsAddresses) {
  SwitchTo(kNameLookup);
  list.AppendRow(MakeRow(7, {"", "192.168.  1. 10", "a.example"}), kNameLookup);
  list.AppendRow(MakeRow(7, {"", " 10.  0.  0.  2", "b.example"}), kNameLookup);
  list.SortRows(0);
  EXPECT_EQ(list.SortColumn(), -1);
  EXPECT_EQ(Column(1), (Texts{"192.168.  1. 10", " 10.  0.  0.  2"}));
  list.SortRows(1);
  EXPECT_EQ(Column(1), (Texts{" 10.  0.  0.  2", "192.168.  1. 10"}));
}

TEST_F(ResultListTest, AddressColumnPutsIPv6AfterIPv4InAddressOrder) {
  SwitchTo(kRouteTrace);
  // Arrival order; a timed-out hop has no address.
  const char* addresses[] = {"2001:db8::10", "192.168.  1.  9", "fe80::1%lo", "", "2001:db8::9",
                             " 10.  0.  0.  2", "::1", "2001:db8:0:1::", "192.168.  1. 10"};
  int hop = 1;
  for (const char* address : addresses) {
    list.AppendRow(MakeRow(2, {std::to_string(hop++).c_str(), address, "", "", ""}), kRouteTrace);
  }
  const Texts ascending = {"",           " 10.  0.  0.  2", "192.168.  1.  9",
                           "192.168.  1. 10", "::1",          "2001:db8::9",
                           "2001:db8::10",    "2001:db8:0:1::", "fe80::1%lo"};
  list.SortRows(1);
  EXPECT_EQ(Column(1), ascending);
  list.SortRows(1);
  EXPECT_EQ(Column(1), Texts(ascending.rbegin(), ascending.rend()));

  // A column of names is no address column, colons or not.
  SwitchTo(kServiceSearch);
  for (const char* name : {"b::2", "a::10", "a::9"}) {
    list.AppendRow(MakeRow(8, {"1", name, "", ""}), kServiceSearch);
  }
  list.SortRows(1);
  EXPECT_EQ(Column(1), (Texts{"a::10", "a::9", "b::2"}));
}

TEST_F(ResultListTest, TextColumnsCompareTheirUnicodeForm) {
  SwitchTo(kServiceSearch);
  list.AppendRow(MakeRow(8, {"80", "http", "", "TCP 接続可"}), kServiceSearch);
  list.AppendRow(MakeRow(9, {"21", "ftp", "", "TCP 接続拒否"}), kServiceSearch);
  list.AppendRow(MakeRow(8, {"22", "ssh", "", "TCP 接続可"}), kServiceSearch);
  list.SortRows(1);
  EXPECT_EQ(Column(1), (Texts{"ftp", "http", "ssh"}));
  list.SortRows(0);
  EXPECT_EQ(Column(0), (Texts{"21", "22", "80"}));
}

TEST(CompareRowsTest, NumbersTextsAndRowsMissingFromTheStore) {
  const ResultRow a = MakeRow(0, {" 12", "192.168.  1. 10", "beta"});
  const ResultRow b = MakeRow(0, {"9x", " 10.  0.  0.  2", "alpha"});
  const ResultRow blank = MakeRow(0, {"", "", ""});
  EXPECT_GT(CompareRows(&a, &b, 0, false), 0);
  EXPECT_LT(CompareRows(&a, &b, 0, true), 0);
  EXPECT_LT(CompareRows(&blank, &b, 0, false), 0) << "no digits read as 0";
  EXPECT_GT(CompareRows(&a, &b, 1, false), 0);
  EXPECT_GT(CompareRows(&a, &b, 2, false), 0);
  EXPECT_EQ(CompareRows(&a, &b, 6, false), 0);
  EXPECT_EQ(CompareRows(nullptr, &b, 0, false), 0);
  EXPECT_EQ(CompareRows(&a, nullptr, 1, true), 0);
  EXPECT_EQ(LeadingNumber("  \t42ms"), 42);
  EXPECT_EQ(LeadingNumber("-5"), 0);
}

TEST_F(ResultListTest, ARowBeyondTheStoreIsShownButNotStoredAndSortsSafely) {
  SwitchTo(kHostSearch);
  for (int i = kMaxRowsPerRun + 1; i >= 1; --i) {
    list.AppendRow(MakeRow(0, {std::to_string(i).c_str(), "", "", "", "", ""}), kHostSearch);
  }
  EXPECT_EQ(list.RowCount(), kMaxRowsPerRun + 1);
  EXPECT_EQ(list.Store().Count(), kMaxRowsPerRun);
  EXPECT_EQ(list.Model().StoreEntry(kMaxRowsPerRun), nullptr);
  EXPECT_EQ(list.CellText(kMaxRowsPerRun, 0), "1");
  list.SortRows(0);
  EXPECT_EQ(list.RowCount(), kMaxRowsPerRun + 1);
  // The stored rows are in order; the unstored one lands anywhere.
  int previous = 0;
  for (int row = 0; row < list.RowCount(); ++row) {
    if (list.Model().StoreEntry(row) == nullptr) continue;
    const int value = list.CellText(row, 0).toInt();
    EXPECT_GT(value, previous);
    previous = value;
  }
  // The store keeps arrival order.
  EXPECT_STREQ(list.Store().At(0).column0, "3001");
}

struct ModeColumns {
  ToolMode mode;
  std::vector<QString> headers;
  std::vector<Qt::Alignment> alignments;
};

TEST_F(ResultListTest, EachModeShowsItsColumnsAndOnlyTheTextsItFills) {
  const Qt::Alignment c = Qt::AlignHCenter | Qt::AlignVCenter;
  const Qt::Alignment l = Qt::AlignLeft | Qt::AlignVCenter;
  const Qt::Alignment r = Qt::AlignRight | Qt::AlignVCenter;
  const ModeColumns cases[] = {
      {kConnectionTest, {"No", "応答IPアドレス", "応答ホスト名", "時間", "TTL", "ステータス"}, {c, l, l, r, r, c}},
      {kHostSearch,
       {"HOST", "応答IPアドレス", "応答ホスト名", "時間", "TTL", "ステータス", "MACアドレス", "メーカー"},
       {c, l, l, r, r, c, l, l}},
      {kRouteTrace, {"HOP", "ノードIPアドレス", "ルーター・ゲートウェイ名", "時間", "ステータス"}, {c, l, l, r, c}},
      {kNameLookup, {"", "IPアドレスリスト", "ホスト名リスト"}, {c, l, c}},
      {kServiceSearch, {"Port No.", "サービス名", "サービス情報", "ステータス"}, {c, l, l, c}},
  };
  const ResultRow full = MakeRow(3, {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7"});
  for (const ModeColumns& expected : cases) {
    SCOPED_TRACE(expected.mode);
    SwitchTo(expected.mode);
    const int count = static_cast<int>(expected.headers.size());
    ASSERT_EQ(list.model()->columnCount(), count);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(list.model()->headerData(i, Qt::Horizontal).toString(), expected.headers[i]);
      // No header is cut short.
      EXPECT_GT(list.columnWidth(i), QFontMetrics(list.font()).horizontalAdvance(expected.headers[i]));
      EXPECT_EQ(list.model()->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                expected.alignments[i].toInt());
    }
    list.AppendRow(full, expected.mode);
    for (int i = 0; i < ResultRow::kColumnCount; ++i) {
      EXPECT_EQ(list.CellText(0, i), i < count ? QString("t%1").arg(i) : QString());
    }
    EXPECT_EQ(list.Store().Count(), 1);
    EXPECT_STREQ(list.Store().At(0).column5, "t5") << "the store keeps the whole row";
    EXPECT_FALSE(list.model()->index(0, 0).data(Qt::DecorationRole).isNull());
  }
}

TEST_F(ResultListTest, AnIPv6AddressWidensItsColumnForTheRunOnly) {
  const QFontMetrics metrics(list.font());
  for (const ToolMode mode : {kConnectionTest, kRouteTrace, kNameLookup}) {
    SCOPED_TRACE(mode);
    SwitchTo(mode);
    const int address = 1;
    const int names = address + 1;
    const int addressWidth = list.columnWidth(address);
    const int namesWidth = list.columnWidth(names);
    int total = 0;
    for (int i = 0; i < list.model()->columnCount(); ++i) total += list.columnWidth(i);

    // IPv4 rows leave the widths alone.
    list.AppendRow(MakeRow(2, {"1", "255.255.255.255", "", "", "", ""}), mode);
    EXPECT_EQ(list.columnWidth(address), addressWidth);
    const std::string longest = "2001:db8:aaaa:bbbb:cccc:dddd:eeee:ffff";
    list.AppendRow(MakeRow(2, {"2", longest.c_str(), "", "", "", ""}), mode);
    const int needed = metrics.horizontalAdvance(QString::fromStdString(longest));
    EXPECT_GT(list.columnWidth(address), needed) << "the whole address shows";
    EXPECT_EQ(list.columnWidth(names), namesWidth - (list.columnWidth(address) - addressWidth))
        << "the names column gives the room";
    int widened = 0;
    for (int i = 0; i < list.model()->columnCount(); ++i) widened += list.columnWidth(i);
    EXPECT_EQ(widened, total) << "the list still fits its width";

    list.ClearRows();  // the next run
    EXPECT_EQ(list.columnWidth(address), addressWidth);
    EXPECT_EQ(list.columnWidth(names), namesWidth);
  }
}

// Rows streaming in are shown a few times a second; the first row after a
// pause is shown (scrolled to) at once, not at the next tick.
TEST_F(ResultListTest, ARowAfterAPauseIsShownAtOnce) {
  SwitchTo(kConnectionTest);
  list.resize(900, 120);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  const auto lastRowShown = [&] {
    const QRect last = list.visualRect(list.model()->index(list.RowCount() - 1, 0));
    return list.viewport()->rect().contains(last);
  };
  for (int i = 1; i <= 30; ++i) {
    list.AppendRow(MakeRow(2, {std::to_string(i).c_str(), "", "", "", "", "ＯＫ"}), kConnectionTest);
  }
  for (int i = 0; i < 100 && !lastRowShown(); ++i) QTest::qWait(20);
  ASSERT_TRUE(lastRowShown());
  QTest::qWait(300);  // the pause
  list.AppendRow(MakeRow(2, {"31", "", "", "", "", "ＯＫ"}), kConnectionTest);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(lastRowShown()) << "the row waited for the next tick";
}

TEST_F(ResultListTest, ClearingEmptiesListAndStoreTogether) {
  SwitchTo(kConnectionTest);
  list.AppendRow(MakeRow(2, {"1", "", "", "", "", ""}), kConnectionTest);
  list.ClearRows();
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(list.Store().Count(), 0);
}

TEST_F(ResultListTest, CursorFollowsRunStateRowsAndMode) {
  SwitchTo(kConnectionTest);
  EXPECT_EQ(list.viewport()->cursor().shape(), Qt::ArrowCursor) << "empty list";
  list.AppendRow(MakeRow(2, {"1", "", "", "", "", ""}), kConnectionTest);
  EXPECT_EQ(list.viewport()->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(list.viewport()->cursor().pixmap().toImage(), ListCursor().pixmap().toImage());
  window.running = true;
  list.UpdateCursor();
  EXPECT_EQ(list.viewport()->cursor().shape(), Qt::WaitCursor);
  window.running = false;
  list.UpdateCursor();
  EXPECT_EQ(list.viewport()->cursor().shape(), Qt::BitmapCursor);

  SwitchTo(kServiceSearch);
  list.AppendRow(MakeRow(8, {"80", "http", "", "TCP 接続可"}), kServiceSearch);
  EXPECT_EQ(list.viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ResultListTest, MousePressGivesTheListTheFocus) {
  QWidget top;
  QVBoxLayout layout(&top);
  QLineEdit edit;
  layout.addWidget(&edit);
  list.setParent(&top);
  layout.addWidget(&list);
  top.show();
  edit.setFocus();
  ASSERT_EQ(top.focusWidget(), &edit);
  QTest::mousePress(list.viewport(), Qt::RightButton, {}, QPoint(50, 50));
  EXPECT_EQ(top.focusWidget(), &list);
  QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, QPoint(50, 50));
  list.setParent(nullptr);
}

class RowMenuOnListTest : public ResultListTest {
 protected:
  RowMenuOnListTest() {
    list.SetPopupRunner([this](const std::vector<PopupItem>& items, const QPoint& pos, QWidget*) {
      shownItems = items;
      shownAt = pos;
      ++menus;
      return choice;
    });
    SwitchTo(kConnectionTest);
    list.show();
  }

  QPoint RowPoint(int row, int column) const {
    const QRect rect = list.visualRect(list.model()->index(row, column));
    return rect.center();
  }

  std::vector<PopupItem> shownItems;
  QPoint shownAt;
  int menus = 0;
  int choice = 0;
};

TEST_F(RowMenuOnListTest, ALeftClickAnywhereOnARowOpensItsMenuBelowRightOfThePointer) {
  list.AppendRow(MakeRow(2, {"1", "192.168.  1.  1", "first.example", "", "", ""}), kConnectionTest);
  list.AppendRow(MakeRow(2, {"2", "192.168.  1. 10", "second.example", "", "", ""}), kConnectionTest);
  const QPoint point = RowPoint(1, 4);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, point);
  ASSERT_EQ(menus, 1);
  EXPECT_EQ(shownAt, list.viewport()->mapToGlobal(point) + QPoint(15, 10));
  EXPECT_EQ(list.currentIndex().row(), 1);
  EXPECT_EQ(list.MenuTarget().address, "192.168.1.10");
  EXPECT_EQ(shownItems.front().text, "ホスト検索 - [ 192.168.1.10 ]");
}

TEST_F(RowMenuOnListTest, RightClickChoiceStartsTheOtherModeOnTheRowsAddress) {
  window.Settings().WriteInt("MltPingSettings", "HostForm", 0);
  list.AppendRow(MakeRow(2, {"1", "192.168.  1. 10", "host.example", "", "", ""}), kConnectionTest);
  choice = kCommandHostSearch;
  const QPoint point = RowPoint(0, 2);
  QContextMenuEvent event(QContextMenuEvent::Mouse, point, list.viewport()->mapToGlobal(point));
  QApplication::sendEvent(list.viewport(), &event);
  ASSERT_EQ(menus, 1);
  EXPECT_EQ(window.calls, (Texts{"SwitchMode 1005 HostForm=1", "SetHostText 192.168.1.10", "StartRun"}));
}

TEST_F(RowMenuOnListTest, NoMenuBelowTheRowsWhileRunningOrInServiceSearch) {
  list.AppendRow(MakeRow(2, {"1", "192.168.  1. 10", "host.example", "", "", ""}), kConnectionTest);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, list.viewport()->height() - 5));
  window.running = true;
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowPoint(0, 1));
  window.running = false;
  SwitchTo(kServiceSearch);
  list.AppendRow(MakeRow(8, {"80", "http", "World Wide Web HTTP", "TCP 接続可"}), kServiceSearch);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowPoint(0, 1));
  EXPECT_EQ(menus, 0);
}

}  // namespace
}  // namespace vireo::testing

namespace vireo::testing {
namespace {

TEST_F(RowMenuOnListTest, TheMenuKeyAndShiftF10OpenTheCurrentRowsMenu) {
  list.AppendRow(MakeRow(2, {"1", "192.168.  1.  1", "first.example", "", "", ""}), kConnectionTest);
  list.AppendRow(MakeRow(2, {"2", "192.168.  1. 10", "second.example", "", "", ""}), kConnectionTest);
  list.setCurrentIndex(list.model()->index(1, 0));
  const QRect row = list.visualRect(list.model()->index(1, 0));
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}};
  for (const auto& key : keys) {
    const int before = menus;
    QTest::keyClick(&list, key.key, key.modifiers);
    EXPECT_EQ(menus, before + 1) << key.key;
    EXPECT_EQ(list.MenuTarget().address, "192.168.1.10");
    EXPECT_EQ(shownAt, list.viewport()->mapToGlobal(QPoint(8, row.bottom())) + QPoint(15, 10));
  }
}

TEST_F(RowMenuOnListTest, CtrlCCopiesTheCurrentRowAsItsLogLine) {
  list.AppendRow(MakeRow(2, {"    1", "192.168.  1.  1", "first.example", "   12ms", " 64", "ＯＫ"}),
                 kConnectionTest);
  list.AppendRow(MakeRow(2, {"    2", "192.168.  1. 10", "second&co.example", "    3ms", " 64", "ＯＫ"}),
                 kConnectionTest);
  list.setCurrentIndex(list.model()->index(1, 0));
  QApplication::clipboard()->setText("before");
  QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            "    2  192.168.  1. 10     second&co.example                   3ms    64     ＯＫ");
}

TEST_F(RowMenuOnListTest, AHostOnTheLinkHandsItsHardwareAddressToTheClipboard) {
  SwitchTo(kHostSearch);
  list.AppendRow(MakeRow(2, {"   10", "198. 18.  4. 10", "", "    1ms", " 64", "ＯＫ", "00:d0:ef:00:00:10", "IGT"}),
                 kHostSearch);
  QApplication::clipboard()->setText("before");
  choice = kCommandCopyHardwareAddress;
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowPoint(0, 1));
  ASSERT_EQ(menus, 1);
  EXPECT_EQ(shownItems[shownItems.size() - 3].text, "MACアドレスをコピー - [ 00:d0:ef:00:00:10 ]");
  EXPECT_EQ(QApplication::clipboard()->text(), "00:d0:ef:00:00:10");
  EXPECT_TRUE(window.calls.empty()) << "no other mode started";
}

TEST(PopupMenuTest, AnAmpersandInAnItemIsShownAsItselfNotAsAnAccelerator) {
  QString shown;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
      ADD_FAILURE() << "no menu opened";
      return;
    }
    shown = menu->actions().front()->text();
    menu->close();
  });
  RunPopupMenu({{QStringLiteral("ネーム参照 - [ R&D.example ]"), 32744}}, QPoint(10, 10), nullptr);
  EXPECT_EQ(shown, QStringLiteral("ネーム参照 - [ R&&D.example ]"));
}

}  // namespace
}  // namespace vireo::testing

namespace vireo::testing {
namespace {

// ASCII texts skip the converter; both ways give the same Unicode.
TEST(Cp932TextTest, AsciiAndJapaneseTextsConvertAlike) {
  const struct {
    const char* utf8;
  } cases[] = {{"192.168.  1. 10"}, {"C:\\logs ~user"}, {""}, {"ＯＫ"}, {"到着 ( ICMP )"}, {"R&D.example"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Cp932ToQString(Utf8ToCp932(c.utf8)), QString::fromUtf8(c.utf8)) << c.utf8;
  }
}

}  // namespace
}  // namespace vireo::testing
