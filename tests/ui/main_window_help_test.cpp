// The help set: every context number opens its page, and the finder finds.
#include <QFile>

#include <QTextBrowser>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>

#include "ui/help_topics.h"
#include "ui/help_viewer.h"
#include "ui/mode_record.h"

namespace vireo {
namespace {

TEST(Help, ContextNumbersOpenTheirPages) {
  HelpViewer viewer;
  const struct {
    int topic;
    const char* page;
  } cases[] = {{0x20000 + 102, "main_window.html"}, {0x20000 + 130, "settings_ping.html"},
               {0x20000 + 131, "settings_troute.html"}, {0x20000 + 132, "settings_mltping.html"},
               {0x20000 + 133, "settings_portscan.html"}, {0x20000 + 999, "index.html"}};
  for (const auto& c : cases) {
    viewer.ShowTopic(c.topic);
    EXPECT_EQ(viewer.CurrentPage(), QString(c.page)) << c.topic;
  }
}

TEST(Help, EveryPageIsThereWithItsTitle) {
  HelpViewer viewer;  // loads the compiled-in pages
  for (const HelpPage& page : HelpPages()) {
    QFile file(":/help/" + page.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.file.toStdString();
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.contains("<h1>" + page.title + "</h1>")) << page.file.toStdString();
  }
}

TEST(Help, TheFinderFindsByKeywordAndByText) {
  HelpViewer viewer;
  EXPECT_TRUE(viewer.KeywordMatches("サブネット").contains("host_search.html"));
  EXPECT_TRUE(viewer.Search("cap_net_raw").contains("messages.html"));
  EXPECT_TRUE(viewer.Search("ホップ TTL").contains("route_trace.html"));
  EXPECT_TRUE(viewer.Search("no-such-word-anywhere").isEmpty());
  viewer.ShowFinder();
  EXPECT_EQ(viewer.FinderTab(), 1);
}

// An index word leads to its page with the word itself marked there.
TEST(Help, EveryIndexWordOpensItsPageAtTheWord) {
  HelpViewer viewer;
  const QList<QPair<QString, QString>> entries = viewer.IndexEntries();
  ASSERT_FALSE(entries.isEmpty());
  for (const auto& [word, file] : entries) {
    viewer.ShowPageAt(file, word);
    EXPECT_EQ(viewer.CurrentPage(), file) << word.toStdString();
    EXPECT_EQ(viewer.Browser()->textCursor().selectedText().compare(word, Qt::CaseInsensitive), 0)
        << word.toStdString() << " is not on " << file.toStdString();
  }
}

// Both installs grant the raw-socket right at their own path, to the helper.
TEST(Help, TheMessagesPageNamesTheRootAndTheUserInstallPaths) {
  HelpViewer viewer;
  for (const char* path :
       {"/usr/local/libexec/vireo/vireo-probe", "~/.local/libexec/vireo/vireo-probe"}) {
    EXPECT_TRUE(viewer.Search(path).contains("messages.html")) << path;
  }
}

QString PageText(const QString& file) {
  QFile page(":/help/" + file);
  EXPECT_TRUE(page.open(QIODevice::ReadOnly)) << file.toStdString();
  return QString::fromUtf8(page.readAll());
}

// Each mode's page says what the mode does today, and every page calls a
// mode by the one name its button shows.
TEST(Help, ModePagesTellOfIPv6TheReportModeAndRightsUnderTheButtonsName) {
  HelpViewer viewer;
  for (const ModeRecord& record : ModeRecords()) {
    SCOPED_TRACE(record.helpFile.toStdString());
    const QString html = PageText(record.helpFile);
    EXPECT_TRUE(html.contains("<h1>" + record.caption + "</h1>"));
    EXPECT_TRUE(html.contains("IPv6"));
    EXPECT_TRUE(html.contains("IP バージョン"));
    EXPECT_TRUE(html.contains("href=\"report_mode.html\"")) << "the report mode";
    EXPECT_TRUE(html.contains("--report " + QString::fromUtf8(record.reportName.data(), record.reportName.size())));
    EXPECT_TRUE(html.contains("権限"));
    EXPECT_TRUE(PageText("report_mode.html")
                    .contains("<code>" + QString::fromUtf8(record.reportName.data(), record.reportName.size()) +
                              "</code>"));
  }
  EXPECT_TRUE(PageText("host_search.html").contains("CIDR"));
  EXPECT_TRUE(PageText("index.html").contains("IPv6"));
  EXPECT_FALSE(PageText("index.html").contains("IPv4 ネットワークの")) << "not a tool for IPv4 alone";
  const QString statuses = PageText("report_mode.html");
  for (const char* option : {"--count", "--ports", "--udp", "--yes", "-4", "-6", "--interface", "--format", "--help"}) {
    EXPECT_TRUE(statuses.contains(QString("<code>") + option)) << option;
  }
  for (const char* status : {"<td>0</td>", "<td>1</td>", "<td>2</td>", "<td>3</td>", "<td>4</td>", "<td>130、143</td>"}) {
    EXPECT_TRUE(statuses.contains(status)) << status;
  }

  // A link to a mode's page is named as its button; no other name is left.
  const QRegularExpression link("<a href=\"([a-z_]+\\.html)\">([^<]*)</a>");
  for (const HelpPage& page : HelpPages()) {
    const QString html = PageText(page.file);
    EXPECT_FALSE(html.contains("ルート追跡")) << page.file.toStdString();
    for (auto match = link.globalMatch(html); match.hasNext();) {
      const QRegularExpressionMatch found = match.next();
      for (const ModeRecord& record : ModeRecords()) {
        if (found.captured(1) == record.helpFile) {
          EXPECT_EQ(found.captured(2), record.caption) << page.file.toStdString();
        }
      }
    }
  }
  // The settings pages carry their mode's name too.
  for (const char* file : {"settings_ping.html", "settings_mltping.html", "settings_troute.html",
                           "settings_portscan.html"}) {
    const QString html = PageText(file);
    const bool named = std::any_of(ModeRecords().begin(), ModeRecords().end(), [&](const ModeRecord& record) {
      return html.contains("<h1>" + record.caption + " 動作設定</h1>");
    });
    EXPECT_TRUE(named) << file;
  }
}

// The pages name no colour of their own: the viewer gives them the
// palette's, readable under a dark theme too.
TEST(Help, PageColoursComeFromThePalette) {
  const QRegularExpression colour("(color|background)\\s*:|#[0-9a-fA-F]{6}\\b");
  for (const HelpPage& page : HelpPages()) {
    EXPECT_FALSE(PageText(page.file).contains(colour)) << page.file.toStdString();
  }
  QPalette dark;
  dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
  dark.setColor(QPalette::AlternateBase, QColor(0x30, 0x30, 0x30));
  dark.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x50));
  dark.setColor(QPalette::Link, QColor(0x00, 0x00, 0xff));  // as many themes leave it
  dark.setColor(QPalette::PlaceholderText, QColor(0x60, 0x60, 0x60));
  const QString sheet = HelpViewer::StyleSheetFor(dark);
  const QRegularExpression rule("([a-z0-9., ]+)\\{([^}]*)\\}");
  const QRegularExpression foreground("(?:^|;)\\s*color:\\s*(#[0-9a-f]{6})");
  int checked = 0;
  for (auto match = rule.globalMatch(sheet); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    const QRegularExpressionMatch text = foreground.match(found.captured(2));
    if (!text.hasMatch()) continue;
    const QColor background = found.captured(2).contains("background-color") ? dark.color(QPalette::AlternateBase)
                                                                              : dark.color(QPalette::Base);
    EXPECT_GE(std::abs(QColor(text.captured(1)).lightness() - background.lightness()), 96)
        << found.captured(0).toStdString();
    ++checked;
  }
  EXPECT_GE(checked, 5) << sheet.toStdString();

  // A palette change reaches the page shown.
  HelpViewer viewer;
  viewer.setPalette(dark);
  EXPECT_EQ(viewer.Browser()->document()->defaultStyleSheet(), sheet);
}

}  // namespace
}  // namespace vireo
