// The help set: every context number opens its page, and the finder finds.
#include <QFile>

#include <QTextBrowser>

#include <gtest/gtest.h>

#include "ui/help_topics.h"
#include "ui/help_viewer.h"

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

}  // namespace
}  // namespace vireo
