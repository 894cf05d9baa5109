#pragma once

#include <QPalette>
#include <QWidget>

#include <map>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

// The help window: a contents page, a finder (keyword index and full-text
// search) and the pages themselves.
namespace vireo {

class HelpViewer : public QWidget {
  Q_OBJECT

 public:
  explicit HelpViewer(QWidget* parent = nullptr);

  void ShowContents();
  // The finder: the keyword index, ready for typing.
  void ShowFinder();
  // The page of a context number; the contents for an unknown number.
  void ShowTopic(int topic);
  void ShowPage(const QString& file);
  // The page with the first place of the word selected and scrolled to, as
  // an index entry opens it.
  void ShowPageAt(const QString& file, const QString& word);
  // The index entries: each word with its page.
  QList<QPair<QString, QString>> IndexEntries() const;

  // The file of the page shown, e.g. "main_window.html".
  QString CurrentPage() const;
  QTextBrowser* Browser() const { return browser_; }
  int FinderTab() const;

  // Full-text search over every page: files of the pages holding every word.
  QStringList Search(const QString& words);
  // Files of the pages whose index words start with the text.
  QStringList KeywordMatches(const QString& text) const;

  // The pages' colours, taken from the palette: the pages name none, so
  // that a dark theme stays readable.
  static QString StyleSheetFor(const QPalette& palette);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ApplyPalette();
  void BuildContents();
  void BuildIndex();
  void RunSearch();
  // The index entry in this row begins with the text, as the finder matches.
  bool KeywordMatches(int row, const QString& text) const;

  QTabWidget* tabs_;
  QTreeWidget* contents_;
  QLineEdit* keywordEdit_;
  QListWidget* keywords_;
  QLineEdit* searchEdit_;
  QListWidget* results_;
  QTextBrowser* browser_ = nullptr;
  std::map<QString, QString> plainTexts_;  // file -> text, read on first search
};

}  // namespace vireo
