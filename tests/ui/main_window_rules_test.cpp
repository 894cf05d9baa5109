// The input rules of the main window as pure functions.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "settings/settings_store.h"
#include "ui/input_history.h"
#include "ui/main_window_statistics.h"
#include "ui/mode_record.h"
#include "ui/normalize_target.h"
#include "workers/row_state.h"

namespace vireo {
namespace {

TEST(NormalizeTarget, KeepsTheHostPartOfWhatWasTyped) {
  const struct {
    const char* typed;
    const char* target;
  } cases[] = {
      {"host.example", "host.example"},
      {"  \t198.18.2.2 \r\n", "198.18.2.2"},
      {"  http://www.example.jp/index.html  ", "www.example.jp"},
      {"ftp:// files.example /pub/", "files.example"},
      {"https://", ""},                          // ends right after the prefix
      {"   ", ""},
      {"host/path/more", "host"},                // a path without a prefix
      {"a://b://c/d", "b:"},                     // the first "://" counts
      {"://x", "x"},                             // a prefix at position 0
      {"　全角　", "　全角　"},                  // full-width blanks belong to the text
      {"ホスト.example/パス", "ホスト.example"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeTarget(QString::fromUtf8(c.typed)), QString::fromUtf8(c.target))
        << "typed: [" << c.typed << "]";
  }
}

TEST(InputHistory, MovesTheTextToTheTopInItsNewLetterCase) {
  const QStringList history = {"alpha", "Beta.Example", "gamma"};
  EXPECT_EQ(RememberedHistory(history, "beta.example"),
            QStringList({"beta.example", "alpha", "gamma"}));
  EXPECT_EQ(RememberedHistory(history, "delta"), QStringList({"delta", "alpha", "Beta.Example", "gamma"}));
  EXPECT_EQ(RememberedHistory({}, "first"), QStringList({"first"}));
}

TEST(InputHistory, KeepsTenEntriesAndDropsTheOldest) {
  QStringList history;
  for (int i = 0; i < 10; ++i) history.append(QString("host%1").arg(i));
  const QStringList after = RememberedHistory(history, "new");
  ASSERT_EQ(after.size(), 10);
  EXPECT_EQ(after.front(), "new");
  EXPECT_EQ(after.back(), "host8");
}

TEST(InputHistory, IsReadUpToTheFirstEmptyKeyAndWrittenUnderItsIndex) {
  QTemporaryDir dir;
  SettingsStore store(dir.filePath("vireo.INI").toStdString());
  store.WriteString("Input", "000", "a.example");
  store.WriteString("Input", "001", "b.example");
  store.WriteString("Input", "003", "after.a.gap");
  EXPECT_EQ(LoadInputHistory(store), QStringList({"a.example", "b.example"}));

  QStringList ten;
  for (int i = 0; i < 10; ++i) ten.append(QString("h%1").arg(i));
  SaveInputHistory(store, ten);
  EXPECT_EQ(store.ReadString("Input", "000"), "h0");
  EXPECT_EQ(store.ReadString("Input", "009"), "h9");
  EXPECT_EQ(LoadInputHistory(store), ten);
}

// A list of rows as the statistics read them: the state, columns 3 and 5.
struct ShownRow {
  RowState state;
  std::array<QString, 6> cells;
};
ShownRows Rows(std::vector<ShownRow> rows) {
  const int count = static_cast<int>(rows.size());
  return {count, [rows](int row) { return int32_t{rows.at(row).state}; },
          [rows](int row, int column) { return rows.at(row).cells.at(column); }};
}

TEST(RunStatistics, ConnectionTestSummarisesTheOkRows) {
  const ShownRows rows = Rows({{kRowOk, {"1", "", "", "   12ms", " 64", "ＯＫ"}},
                               {kRowOk, {"2", "", "", "    8ms", " 64", "ＯＫ"}},
                               {kRowTimeout, {"3", "", "", "    1ms", "", "タイムアウト"}}});
  EXPECT_EQ(RunStatisticsText(kConnectionTest, rows, 10),
            QString::fromUtf8("Time ：  Min 8ms    Max 12ms    Avg 10.0ms            "
                              "Status ：  OK 2    Total 10   "));
  EXPECT_EQ(RunStatisticsText(kHostSearch, Rows({{kRowOk, {"1", "", "", "  5ms", "", "ＯＫ"}}}), 254),
            QString::fromUtf8("Time ：  Min 5ms    Max 5ms    Avg 5.0ms            "
                              "Status ：  OK 1    Total 254   "));
}

TEST(RunStatistics, TheAverageKeepsItsTenths) {
  const struct {
    std::vector<ShownRow> rows;
    const char* average;
  } cases[] = {
      {{{kRowOk, {"1", "", "", "   12ms", "", "ＯＫ"}}, {kRowOk, {"2", "", "", "    7ms", "", "ＯＫ"}}},
       "Avg 9.5ms"},
      {{{kRowOk, {"1", "", "", "    1ms", "", "ＯＫ"}}, {kRowOk, {"2", "", "", "    1ms", "", "ＯＫ"}},
        {kRowOk, {"3", "", "", "    2ms", "", "ＯＫ"}}},
       "Avg 1.3ms"},
      {{{kRowOk, {"1", "", "", "   <1ms", "", "ＯＫ"}}, {kRowOk, {"2", "", "", "    1ms", "", "ＯＫ"}}},
       "Avg 0.5ms"},
  };
  for (const auto& c : cases) {
    const QString text = RunStatisticsText(kConnectionTest, Rows(c.rows), 3);
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.average))) << text.toStdString();
  }
}

TEST(RunStatistics, WithoutAnOkRowOnlyTheCountsAreShown) {
  const ShownRows rows = Rows({{kRowTimeout, {"1", "", "", "", "", "タイムアウト"}}});
  EXPECT_EQ(RunStatisticsText(kConnectionTest, rows, 4),
            QString::fromUtf8("Status ：  OK 0    Total 4   "));
}

TEST(RunStatistics, HostsOnlyOnTheLinkAreCountedApartFromTheOkOnes) {
  const ShownRows rows = Rows({{kRowOk, {"1", "", "", "    4ms", "", "ＯＫ"}},
                               {kRowLinkOnly, {"2", "", "", "", "", "リンク上に存在 ( エコー応答なし )"}},
                               {kRowLinkOnly, {"3", "", "", "", "", "リンク上に存在 ( エコー応答なし )"}}});
  EXPECT_EQ(RunStatisticsText(kHostSearch, rows, 14),
            QString::fromUtf8("Time ：  Min 4ms    Max 4ms    Avg 4.0ms            "
                              "Status ：  OK 1    Total 14   Link 2   "));
  const ShownRows linkOnly = Rows({{kRowLinkOnly, {"2", "", "", "", "", ""}}});
  EXPECT_EQ(RunStatisticsText(kHostSearch, linkOnly, 14),
            QString::fromUtf8("Status ：  OK 0    Total 14   Link 1   "));
}

TEST(RunStatistics, ServiceSearchCountsOpenPorts) {
  const ShownRows rows = Rows({{kRowPortOpen, {"21", "ftp", "", "TCP 接続可", "", ""}},
                               {kRowPortClosed, {"22", "ssh", "", "TCP 接続拒否", "", ""}},
                               {kRowPortOpen, {"53", "domain", "", "UDP オープン", "", ""}}});
  EXPECT_EQ(RunStatisticsText(kServiceSearch, rows, 100),
            QString::fromUtf8("Status： OK 2    Total 100   "));
}

TEST(RunStatistics, RouteTraceAndNameLookupHaveNoSummary) {
  const ShownRows rows = Rows({{kRowOk, {"1", "", "", "ＯＫ", "", "ＯＫ"}}});
  EXPECT_EQ(RunStatisticsText(kRouteTrace, rows, 0), QString());
  EXPECT_EQ(RunStatisticsText(kNameLookup, rows, 0), QString());
}

TEST(RunStatistics, TimesReadAsAtoiDoes) {
  EXPECT_EQ(LeadingInteger("   12"), 12);
  EXPECT_EQ(LeadingInteger("7x9"), 7);
  EXPECT_EQ(LeadingInteger("<1"), 0);
  EXPECT_EQ(LeadingInteger(""), 0);
  EXPECT_EQ(LeadingInteger(" -3"), -3);
}

// What a new mode's record must get right, or the window, the log or the
// exports would read past its row or mistake it for another mode.
TEST(ModeRecords, EachIsItsOwnAndReadsOnlyTheColumnsItShows) {
  std::set<int> modes, commands;
  std::set<std::string_view> names;
  for (const ModeRecord& record : ModeRecords()) {
    SCOPED_TRACE(record.caption.toStdString());
    EXPECT_TRUE(modes.insert(record.mode).second);
    EXPECT_TRUE(names.insert(record.reportName).second);
    EXPECT_TRUE(commands.insert(record.byAddress).second);
    if (record.byName) {
      EXPECT_TRUE(commands.insert(*record.byName).second);
    }
    EXPECT_EQ(FindModeRecord(record.mode), &record);

    const int shown = static_cast<int>(record.columns.size());
    ASSERT_GE(shown, 1);
    ASSERT_LE(shown, ResultRow::kColumnCount);
    // One column takes the rest of the list's width.
    EXPECT_EQ(std::count_if(record.columns.begin(), record.columns.end(),
                            [](const ListColumn& column) { return column.widest.isEmpty(); }),
              1);
    for (const LogField& field : record.log.fields) EXPECT_LT(field.column, shown) << field.header;
    for (const ExportField& field : record.exportFields) EXPECT_LT(field.column, shown) << field.name;

    // The family key is one of its section's, and every mode with a section
    // has one.
    if (record.settings.empty()) {
      EXPECT_EQ(record.addressFamily, nullptr);
    } else {
      ASSERT_NE(record.addressFamily, nullptr);
      EXPECT_EQ(record.addressFamily->key, "AddressFamily");
      EXPECT_TRUE(std::ranges::any_of(record.settings, [&](const SettingKey& key) {
        return key.section == record.addressFamily->section && key.key == "AddressFamily";
      }));
    }
  }
  EXPECT_EQ(FindModeRecord(static_cast<ToolMode>(0)), nullptr);
}

}  // namespace
}  // namespace vireo
