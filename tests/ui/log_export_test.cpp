#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include "list_fixtures.h"
#include "report/run_record.h"
#include "settings/settings_store.h"
#include "ui/log_export.h"
#include "ui/log_layout.h"
#include "ui/result_list_view.h"

namespace vireo::testing {
namespace {

std::string Log(ToolMode mode, const std::vector<ResultRow>& rows) { return FormatLogText(mode, rows); }

// Lines written in UTF-8 for reading; the log holds them in cp932.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  bool header = true;
  for (const char* line : lines) {
    text += Cp(line);
    text += header ? "\r\n\r\n" : "\r\n";
    header = false;
  }
  return text;
}

struct LogCase {
  const char* name;
  ToolMode mode;
  std::vector<ResultRow> rows;
  std::string expected;
};

TEST(LogLayoutTest, EachModesTextByteForByte) {
  const LogCase cases[] = {
      {"connection test", kConnectionTest,
       {MakeRow(2, {"1", "192.168.  1. 10", "host.example", "   12ms", "64", "ＯＫ"}),
        MakeRow(0, {"2", "192.168.  1. 10", "", "", "", ""})},
       Lines({"  Num  IP Address          HostName                           Time   TTL     State",
              "1      192.168.  1. 10     host.example                       12ms   64      ＯＫ",
              "2      192.168.  1. 10"})},
      {"host search", kHostSearch,
       {MakeRow(2, {"10", " 10.  0.  0. 10", "", "    1ms", "64", "ＯＫ"})},
       Lines({" Host  IP Address          HostName                           Time   TTL     State",
              "10      10.  0.  0. 10                                         1ms   64      ＯＫ"})},
      {"host search on the link: hardware address and maker after the state", kHostSearch,
       {MakeRow(2, {"10", " 10.  0.  0. 10", "", "    1ms", "64", "ＯＫ", "00:d0:ef:00:00:10", "IGT"}),
        MakeRow(11, {"11", " 10.  0.  0. 11", "", "", "", "リンク上に存在 ( エコー応答なし )",
                     "06:00:00:00:00:11", "ローカル管理アドレス"}),
        MakeRow(2, {"12", " 10.  0.  0. 12", "", "    1ms", "64", "ＯＫ"})},
       Lines({" Host  IP Address          HostName                           Time   TTL     State"
              "                               MAC Address         Vendor",
              "10      10.  0.  0. 10                                         1ms   64      ＯＫ"
              "                                00:d0:ef:00:00:10   IGT",
              "11      10.  0.  0. 11                                                       "
              "リンク上に存在 ( エコー応答なし )   06:00:00:00:00:11   ローカル管理アドレス",
              "12      10.  0.  0. 12                                         1ms   64      ＯＫ"})},
      {"route trace", kRouteTrace,
       {MakeRow(3, {"1", "198. 18.  0.  1", "router.lab", "    3ms", "時間超過"}),
        MakeRow(5, {"2", "198. 18.  1.  2", "", "    4ms", "到着"})},
       Lines({"  Hop  IP Address          HostName                           Time   State",
              "1      198. 18.  0.  1     router.lab                          3ms   時間超過",
              "2      198. 18.  1.  2                                         4ms   到着"})},
      {"name lookup", kNameLookup,
       {MakeRow(7, {"", "192.168.  1. 10", "host.example"}), MakeRow(7, {"", "", "alias.example"})},
       Lines({"IP Address List     HostName Aliases", "192.168.  1. 10     host.example",
              "                    alias.example"})},
      {"service search, ports 21 and 80", kServiceSearch,
       {MakeRow(8, {"21", "ftp", "File Transfer [Control]", "TCP 接続可"}),
        MakeRow(8, {"80", "http", "World Wide Web HTTP", "TCP 接続可"})},
       Lines({"Port   ServiceName         Description                                     State",
              "21     ftp                 File Transfer [Control]                         TCP 接続可",
              "80     http                World Wide Web HTTP                             TCP 接続可"})},
      {"trailing blanks go, the full-width space stays", kConnectionTest,
       {MakeRow(2, {"1", "", "", "", "", "ＯＫ　 \t"}), MakeRow(2, {"2", "", "", "", "   ", " "})},
       Lines({"  Num  IP Address          HostName                           Time   TTL     State",
              "1                                                                            ＯＫ　", "2"})},
      {"a long text pushes the columns after it", kConnectionTest,
       {MakeRow(2, {"3000", "192.168.  1. 10", "a-forty-character-host-name.example.org", "   12ms", "64", "ＯＫ"})},
       Lines({"  Num  IP Address          HostName                           Time   TTL     State",
              "3000   192.168.  1. 10     a-forty-character-host-name.example.org   12ms   64      ＯＫ"})},
      {"an IPv6 address widens its field for the whole log, keeping the gap after it", kConnectionTest,
       {MakeRow(2, {"1", "2001:db8:18:2:aaaa:bbbb:cccc:2", "", "   12ms", "62", "ＯＫ"}),
        MakeRow(2, {"2", "192.168.  1. 10", "", "   12ms", "64", "ＯＫ"})},
       Lines({"  Num  IP Address                         HostName                           Time   TTL     State",
              "1      2001:db8:18:2:aaaa:bbbb:cccc:2                                        12ms   62      ＯＫ",
              "2      192.168.  1. 10                                                       12ms   64      ＯＫ"})},
      {"route trace widens the same way", kRouteTrace,
       {MakeRow(3, {"1", "2001:db8:18::1", "", "    3ms", "時間超過"}),
        MakeRow(5, {"2", "2001:db8:18:2::2f", "", "    4ms", "到着"})},
       Lines({"  Hop  IP Address            HostName                           Time   State",
              "1      2001:db8:18::1                                            3ms   時間超過",
              "2      2001:db8:18:2::2f                                         4ms   到着"})},
      {"header only", kServiceSearch, {},
       Lines({"Port   ServiceName         Description                                     State"})},
  };
  for (const LogCase& c : cases) {
    EXPECT_EQ(Log(c.mode, c.rows), c.expected) << c.name;
  }
  EXPECT_EQ(Log(static_cast<ToolMode>(0), {}), "");
}

// The save dialog, message box, clipboard and menu, scripted.
class FakeServices : public LogExportServices {
 public:
  QString AskSavePath(QWidget*) override {
    ++dialogs;
    return path;
  }
  void ShowFileError(QWidget*, const QString& text) override { errors.push_back(text); }
  ClipboardResult OfferClipboardText(const QString& text) override {
    ++offers;
    if (busyOffers > 0) {
      --busyOffers;
      return ClipboardResult::kBusy;
    }
    clipboard = text;
    return ClipboardResult::kDone;
  }
  void WaitForClipboard() override { ++waits; }
  int RunMenu(const std::vector<PopupItem>& items, const QPoint& pos, QWidget*) override {
    menuItems = items;
    menuAt = pos;
    return menuChoice;
  }

  QString path;
  int dialogs = 0;
  std::vector<QString> errors;
  int busyOffers = 0;
  int offers = 0;
  int waits = 0;
  QString clipboard;
  std::vector<PopupItem> menuItems;
  QPoint menuAt;
  int menuChoice = 0;
};

class LogExportTest : public ::testing::Test {
 protected:
  LogExportTest() : list(window) {
    window.mode = kConnectionTest;
    list.SetColumns(kConnectionTest);
    for (const char* number : {"3", "1", "2"}) {
      list.AppendRow(MakeRow(2, {number, "192.168.  1. 10", "", "    1ms", "64", "ＯＫ"}), kConnectionTest);
    }
  }

  LogSource Source() const {
    return {window.mode, window.running, list.RowCount(), &list.Store(), &run, &settings};
  }

  static QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
  }

  FakeMainWindow window;
  ResultListView list;
  FakeServices services;
  QTemporaryDir dir;
  SettingsStore settings{dir.filePath("vireo.INI").toStdString()};
  RunRecord run = [] {
    RunRecord r;
    r.target = "192.168.1.10";
    r.probeTotal = 3;
    return r;
  }();
  const std::string expected =
      Lines({"  Num  IP Address          HostName                           Time   TTL     State",
             "3      192.168.  1. 10                                         1ms   64      ＯＫ",
             "1      192.168.  1. 10                                         1ms   64      ＯＫ",
             "2      192.168.  1. 10                                         1ms   64      ＯＫ"});
};

TEST_F(LogExportTest, SavedFileReplacesTheOldOneAndKeepsArrivalOrderAfterASort) {
  list.SortRows(0);
  ASSERT_EQ(list.CellText(0, 0), "1");
  services.path = dir.filePath("run.txt");
  {
    QFile old(services.path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(4096, 'x'));
  }
  EXPECT_TRUE(SaveLogToFile(nullptr, Source(), services));
  EXPECT_EQ(ReadFile(services.path).toStdString(), expected);
  EXPECT_TRUE(services.errors.empty());
}

TEST_F(LogExportTest, CancelledDialogWritesNothing) {
  services.path.clear();
  EXPECT_FALSE(SaveLogToFile(nullptr, Source(), services));
  EXPECT_EQ(services.dialogs, 1);
  EXPECT_TRUE(services.errors.empty());
}

TEST_F(LogExportTest, AFileThatCannotBeOpenedShowsTheCauseAndThePath) {
  services.path = dir.filePath("missing-folder/run.txt");
  EXPECT_FALSE(SaveLogToFile(nullptr, Source(), services));
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0], QString::fromLocal8Bit(std::strerror(ENOENT)) + "\n" + services.path);
}

TEST_F(LogExportTest, AWriteErrorLeavesTheOldFileWhole) {
  services.path = dir.filePath("limited.txt");
  const QByteArray oldLog(80, 'o');
  {
    QFile old(services.path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(oldLog);
  }
  // A file size limit makes the kernel refuse the write past 100 bytes.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit limited = previous;
  limited.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool saved = SaveLogToFile(nullptr, Source(), services);
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved);
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0], QString::fromLocal8Bit(std::strerror(EFBIG)) + "\n" + services.path);
  EXPECT_EQ(ReadFile(services.path), oldLog);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"limited.txt"})
      << "the temporary file is gone";
}

TEST_F(LogExportTest, AChosenLinkWritesItsTargetAndTheModeStays) {
  QTemporaryDir elsewhere;
  const QString target = elsewhere.filePath("kept.log");
  {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    ASSERT_TRUE(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
  }
  services.path = dir.filePath("link.txt");
  ASSERT_TRUE(QFile::link(target, services.path));

  EXPECT_TRUE(SaveLogToFile(nullptr, Source(), services));
  EXPECT_TRUE(QFileInfo(services.path).isSymLink());
  EXPECT_EQ(ReadFile(target).toStdString(), expected);
  EXPECT_EQ(QFile::permissions(target), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                            QFile::WriteUser);
  EXPECT_TRUE(services.errors.empty());
}

TEST(LogFileTest, ACleanWriteReportsNoError) {
  QTemporaryDir dir;
  const QString path = dir.filePath("log.txt");
  EXPECT_EQ(WriteLogFile(path, "abc\r\n"), std::nullopt);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("abc\r\n"));
}

TEST_F(LogExportTest, ExportsAreRefusedWhileRunningOrWhenListAndStoreDisagree) {
  services.path = dir.filePath("run.txt");
  window.running = true;
  EXPECT_FALSE(SaveLogToFile(nullptr, Source(), services));
  EXPECT_FALSE(CopyLogToClipboard(Source(), services));
  window.running = false;
  LogSource disagreeing = Source();
  disagreeing.listRowCount += 1;
  EXPECT_FALSE(SaveLogToFile(nullptr, disagreeing, services));
  EXPECT_FALSE(CopyLogToClipboard(disagreeing, services));
  LogSource noStore = Source();
  noStore.store = nullptr;
  EXPECT_FALSE(CopyLogToClipboard(noStore, services));
  EXPECT_EQ(services.dialogs, 0);
  EXPECT_EQ(services.offers, 0);
  EXPECT_FALSE(QFile::exists(services.path));
}

TEST_F(LogExportTest, ClipboardGetsTheSameTextInUnicodeAfterWaitingForABusyClipboard) {
  services.busyOffers = 5;
  EXPECT_TRUE(CopyLogToClipboard(Source(), services));
  EXPECT_EQ(services.waits, 5);
  EXPECT_EQ(services.clipboard, QString::fromStdString(Cp932ToUtf8(expected)));
  EXPECT_TRUE(services.clipboard.contains(QStringLiteral("ＯＫ\r\n")));
}

TEST_F(LogExportTest, AClipboardThatStaysBusyIsGivenUpSilently) {
  services.busyOffers = 1000000;
  EXPECT_FALSE(CopyLogToClipboard(Source(), services));
  EXPECT_EQ(services.offers, kClipboardAttempts);
  EXPECT_EQ(services.waits, kClipboardAttempts - 1);
  EXPECT_TRUE(services.errors.empty());
}

TEST_F(LogExportTest, TheDesktopClipboardReceivesTheText) {
  QtLogExportServices desktop;
  ASSERT_TRUE(CopyLogToClipboard(Source(), desktop));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(Cp932ToUtf8(expected)));
}

TEST_F(LogExportTest, LogMenuOpensUnderTheButtonAndRunsTheChosenExport) {
  QPushButton button("ログ出力");
  button.setGeometry(100, 50, 120, 24);
  button.show();
  services.menuChoice = kCommandCopyLog;
  ShowLogMenu(&button, Source(), services);
  EXPECT_EQ(services.menuItems,
            (std::vector<PopupItem>{{"クリップボードへ", kCommandCopyLog},
                                    {"ファイルへ ．．．", kCommandSaveLog},
                                    {"CSV ファイルへ ．．．", kCommandSaveCsv},
                                    {"JSON ファイルへ ．．．", kCommandSaveJson},
                                    PopupItem::Separator(),
                                    {"ログファイルを UTF-8 で書く", kCommandLogUtf8, false, true, false},
                                    PopupItem::Separator(),
                                    {"キャンセル", 0}}));
  EXPECT_EQ(services.menuAt, button.mapToGlobal(QPoint(0, button.height())));
  EXPECT_FALSE(services.clipboard.isEmpty());

  services.menuChoice = kCommandSaveLog;
  services.path = dir.filePath("menu.txt");
  ShowLogMenu(&button, Source(), services);
  EXPECT_EQ(ReadFile(services.path).toStdString(), expected);
}

TEST_F(LogExportTest, CsvAndJsonFilesCarryTheStoredRowsAndTheRun) {
  QPushButton button("ログ出力");
  list.SortRows(0);
  services.menuChoice = kCommandSaveJson;
  services.path = dir.filePath("run.json");
  ShowLogMenu(&button, Source(), services);
  const QJsonObject json = QJsonDocument::fromJson(ReadFile(services.path)).object();
  EXPECT_EQ(json["mode"].toString(), "ping");
  EXPECT_EQ(json["target"].toString(), "192.168.1.10");
  const QJsonArray rows = json["rows"].toArray();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].toObject()["number"].toInt(), 3) << "arrival order, as the log";
  EXPECT_EQ(json["summary"].toObject()["received"].toInt(), 3);

  services.menuChoice = kCommandSaveCsv;
  services.path = dir.filePath("run.csv");
  ShowLogMenu(&button, Source(), services);
  const QList<QByteArray> lines = ReadFile(services.path).split('\n');
  ASSERT_EQ(lines.size(), 5) << "a header, three records and the last line end";
  EXPECT_TRUE(lines[0].startsWith("\"mode\",\"target\","));
  EXPECT_TRUE(lines[1].startsWith("\"ping\",\"192.168.1.10\","));

  LogSource withoutRun = Source();
  withoutRun.run = nullptr;
  EXPECT_FALSE(SaveRunExport(nullptr, withoutRun, services, ExportFormat::kJson));
}

TEST_F(LogExportTest, TheLogFileIsInUtf8OnceTheMenuSaysSo) {
  QPushButton button("ログ出力");
  services.menuChoice = kCommandLogUtf8;
  ShowLogMenu(&button, Source(), services);
  EXPECT_EQ(settings.ReadInt("LogSettings", "UTF8", 0), 1);
  services.path = dir.filePath("utf8.txt");
  ASSERT_TRUE(SaveLogToFile(nullptr, Source(), services));
  EXPECT_EQ(ReadFile(services.path).toStdString(), Cp932ToUtf8(expected));

  // Ticked now; choosing it again goes back to code page 932.
  ShowLogMenu(&button, Source(), services);
  EXPECT_TRUE(services.menuItems[5].checked);
  EXPECT_EQ(settings.ReadInt("LogSettings", "UTF8", 1), 0);
  ASSERT_TRUE(SaveLogToFile(nullptr, Source(), services));
  EXPECT_EQ(ReadFile(services.path).toStdString(), expected);
  // The clipboard is text, never bytes: its form does not change.
  ASSERT_TRUE(CopyLogToClipboard(Source(), services));
  EXPECT_EQ(services.clipboard, QString::fromStdString(Cp932ToUtf8(expected)));
}

TEST_F(LogExportTest, LogMenuStaysClosedWhileRunningOrWithAnEmptyList) {
  QPushButton button("ログ出力");
  services.menuChoice = kCommandCopyLog;
  window.running = true;
  ShowLogMenu(&button, Source(), services);
  window.running = false;
  list.ClearRows();
  ShowLogMenu(&button, Source(), services);
  EXPECT_TRUE(services.menuItems.empty());
  EXPECT_EQ(services.offers, 0);
}

}  // namespace
}  // namespace vireo::testing
