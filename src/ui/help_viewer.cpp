#include "ui/help_viewer.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/help_topics.h"
#include "ui/images.h"

// The help pages live in a static library; the linker keeps them only when
// something names their initialiser.
static void InitHelpResources() { Q_INIT_RESOURCE(help); }

namespace vireo {
namespace {

constexpr int kFileRole = Qt::UserRole;
constexpr int kWordRole = Qt::UserRole + 1;

QUrl PageUrl(const QString& file) { return QUrl(QStringLiteral("qrc:/help/") + file); }

// `colour`, or where it hardly stands out from `base` (a dark theme's
// dark-blue link), the same hue at the other end of the lightness scale.
QColor Readable(QColor colour, const QColor& base) {
  if (std::abs(colour.lightness() - base.lightness()) >= 96) return colour;
  const int lightness = base.lightness() < 128 ? 200 : 60;
  colour.setHsl(colour.hslHue(), colour.hslSaturation(), lightness);
  return colour;
}

}  // namespace

QString HelpViewer::StyleSheetFor(const QPalette& palette) {
  const QColor base = palette.color(QPalette::Base);
  const QString heading = Readable(palette.color(QPalette::Link), base).name();
  const QString link = Readable(palette.color(QPalette::Link), base).name();
  const QString text = palette.color(QPalette::Text).name();
  const QString shade = palette.color(QPalette::AlternateBase).name();
  const QString line = palette.color(QPalette::Mid).name();
  const QString quiet = Readable(palette.color(QPalette::PlaceholderText), base).name();
  return QStringLiteral(
             "body { color: %1; }\n"
             "h1 { color: %2; border-bottom: 1px solid %2; }\n"
             "h2 { color: %2; }\n"
             "a { color: %3; }\n"
             "th { background-color: %4; color: %1; }\n"
             "td, th { border: 1px solid %5; }\n"
             "code { background-color: %4; color: %1; }\n"
             "p.nav { color: %6; }\n")
      .arg(text, heading, link, shade, line, quiet);
}

void HelpViewer::ApplyPalette() {
  browser_->document()->setDefaultStyleSheet(StyleSheetFor(palette()));
  if (!browser_->source().isEmpty()) browser_->reload();
}

void HelpViewer::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange && browser_ != nullptr) ApplyPalette();
  QWidget::changeEvent(event);
}

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
  InitHelpResources();
  setObjectName(QStringLiteral("helpViewer"));
  setWindowTitle(QStringLiteral("Vireo ヘルプ"));
  setWindowIcon(ApplicationIcon());
  resize(820, 600);

  tabs_ = new QTabWidget;
  contents_ = new QTreeWidget;
  contents_->setHeaderHidden(true);
  contents_->setRootIsDecorated(false);
  tabs_->addTab(contents_, QStringLiteral("目次"));

  auto* indexPage = new QWidget;
  auto* indexLayout = new QVBoxLayout(indexPage);
  indexLayout->addWidget(new QLabel(QStringLiteral("キーワードを入力してください：")));
  keywordEdit_ = new QLineEdit;
  keywords_ = new QListWidget;
  indexLayout->addWidget(keywordEdit_);
  indexLayout->addWidget(keywords_);
  tabs_->addTab(indexPage, QStringLiteral("キーワード"));

  auto* searchPage = new QWidget;
  auto* searchLayout = new QVBoxLayout(searchPage);
  searchLayout->addWidget(new QLabel(QStringLiteral("検索する語句（空白で区切ると、すべてを含むページ）：")));
  auto* searchRow = new QHBoxLayout;
  searchEdit_ = new QLineEdit;
  auto* searchButton = new QPushButton(QStringLiteral("検索"));
  searchRow->addWidget(searchEdit_);
  searchRow->addWidget(searchButton);
  searchLayout->addLayout(searchRow);
  results_ = new QListWidget;
  searchLayout->addWidget(results_);
  tabs_->addTab(searchPage, QStringLiteral("検索"));

  browser_ = new QTextBrowser;
  browser_->setOpenExternalLinks(true);
  browser_->setSearchPaths({QStringLiteral(":/help")});

  auto* back = new QToolButton;
  back->setText(QStringLiteral("◀ 戻る"));
  auto* forward = new QToolButton;
  forward->setText(QStringLiteral("進む ▶"));
  auto* home = new QToolButton;
  home->setText(QStringLiteral("目次"));
  auto* bar = new QHBoxLayout;
  bar->addWidget(back);
  bar->addWidget(forward);
  bar->addWidget(home);
  bar->addStretch();
  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addLayout(bar);
  rightLayout->addWidget(browser_);

  auto* splitter = new QSplitter;
  splitter->addWidget(tabs_);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({240, 580});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);

  BuildContents();
  BuildIndex();

  connect(back, &QToolButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward, &QToolButton::clicked, browser_, &QTextBrowser::forward);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
  connect(home, &QToolButton::clicked, this, &HelpViewer::ShowContents);
  connect(contents_, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { ShowPage(item->data(0, kFileRole).toString()); });
  connect(contents_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { ShowPage(item->data(0, kFileRole).toString()); });
  connect(keywordEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    for (int i = 0; i < keywords_->count(); ++i) {
      if (KeywordMatches(i, text)) {
        keywords_->setCurrentRow(i);
        keywords_->scrollToItem(keywords_->item(i), QAbstractItemView::PositionAtTop);
        return;
      }
    }
  });
  auto openKeyword = [this](QListWidgetItem* item) {
    if (item) ShowPageAt(item->data(kFileRole).toString(), item->data(kWordRole).toString());
  };
  connect(keywords_, &QListWidget::itemActivated, this, openKeyword);
  connect(keywords_, &QListWidget::itemDoubleClicked, this, openKeyword);
  connect(keywordEdit_, &QLineEdit::returnPressed, this,
          [this, openKeyword] { openKeyword(keywords_->currentItem()); });
  connect(searchButton, &QPushButton::clicked, this, &HelpViewer::RunSearch);
  connect(searchEdit_, &QLineEdit::returnPressed, this, &HelpViewer::RunSearch);
  connect(results_, &QListWidget::itemActivated, this, openKeyword);
  connect(results_, &QListWidget::itemClicked, this, openKeyword);

  ApplyPalette();
  browser_->setSource(PageUrl(HelpContentsPage().file));
}

void HelpViewer::BuildContents() {
  // The contents page first, then the pages in their reading order.
  for (const HelpPage& page : HelpPages()) {
    auto* item = new QTreeWidgetItem(contents_, {page.title});
    item->setData(0, kFileRole, page.file);
  }
}

void HelpViewer::BuildIndex() {
  struct Entry {
    QString word;
    const HelpPage* page;
  };
  std::vector<Entry> entries;
  for (const HelpPage& page : HelpPages()) {
    for (const QString& word : page.keywords) entries.push_back({word, &page});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return QString::localeAwareCompare(a.word, b.word) < 0;
  });
  for (const Entry& entry : entries) {
    const bool shared = std::count_if(entries.begin(), entries.end(), [&](const Entry& other) {
                          return other.word == entry.word;
                        }) > 1;
    auto* item = new QListWidgetItem(
        shared ? entry.word + QStringLiteral("（") + entry.page->title + QStringLiteral("）")
               : entry.word,
        keywords_);
    item->setData(kFileRole, entry.page->file);
    item->setData(kWordRole, entry.word);
  }
}

QList<QPair<QString, QString>> HelpViewer::IndexEntries() const {
  QList<QPair<QString, QString>> entries;
  for (int i = 0; i < keywords_->count(); ++i) {
    entries.append({keywords_->item(i)->data(kWordRole).toString(), keywords_->item(i)->data(kFileRole).toString()});
  }
  return entries;
}

bool HelpViewer::KeywordMatches(int row, const QString& text) const {
  return keywords_->item(row)->text().startsWith(text, Qt::CaseInsensitive);
}

QStringList HelpViewer::KeywordMatches(const QString& text) const {
  QStringList files;
  for (int i = 0; i < keywords_->count(); ++i) {
    if (KeywordMatches(i, text)) {
      const QString file = keywords_->item(i)->data(kFileRole).toString();
      if (!files.contains(file)) files.append(file);
    }
  }
  return files;
}

QStringList HelpViewer::Search(const QString& words) {
  const QStringList terms = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QStringList files;
  if (terms.isEmpty()) return files;
  for (const HelpPage& page : HelpPages()) {
    auto cached = plainTexts_.find(page.file);
    if (cached == plainTexts_.end()) {
      QFile file(QStringLiteral(":/help/") + page.file);
      QString text;
      if (file.open(QIODevice::ReadOnly)) {
        QTextDocument document;
        document.setHtml(QString::fromUtf8(file.readAll()));
        text = document.toPlainText();
      }
      cached = plainTexts_.emplace(page.file, text).first;
    }
    const bool all = std::all_of(terms.begin(), terms.end(), [&](const QString& term) {
      return cached->second.contains(term, Qt::CaseInsensitive);
    });
    if (all) files.append(page.file);
  }
  return files;
}

void HelpViewer::RunSearch() {
  results_->clear();
  const QStringList files = Search(searchEdit_->text());
  for (const QString& file : files) {
    auto* item = new QListWidgetItem(HelpPageForFile(file)->title, results_);
    item->setData(kFileRole, file);
  }
  if (files.isEmpty()) {
    auto* none = new QListWidgetItem(QStringLiteral("該当するページはありません。"), results_);
    none->setFlags(Qt::NoItemFlags);
  }
}

void HelpViewer::ShowPage(const QString& file) {
  if (file.isEmpty()) return;
  browser_->setSource(PageUrl(file));
}

void HelpViewer::ShowPageAt(const QString& file, const QString& word) {
  ShowPage(file);
  if (word.isEmpty()) return;
  browser_->moveCursor(QTextCursor::Start);
  browser_->find(word);
}

void HelpViewer::ShowContents() {
  tabs_->setCurrentIndex(0);
  ShowPage(HelpContentsPage().file);
}

void HelpViewer::ShowFinder() {
  tabs_->setCurrentIndex(1);
  keywordEdit_->setFocus();
  keywordEdit_->selectAll();
}

int HelpViewer::FinderTab() const { return tabs_->currentIndex(); }

void HelpViewer::ShowTopic(int topic) {
  const HelpPage* page = HelpPageForTopic(topic);
  ShowPage(page ? page->file : HelpContentsPage().file);
}

QString HelpViewer::CurrentPage() const { return browser_->source().fileName(); }

}  // namespace vireo
