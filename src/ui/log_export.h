#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "ui/popup_menu.h"
#include "workers/tool_mode.h"

class QWidget;

// Log output (button 1050): the run's rows as fixed-width text into a file or
// onto the clipboard, or as CSV or JSON into a file. The dialogs, message boxes and the clipboard sit behind
// LogExportServices so that tests can drive the exports.
namespace vireo {

class ResultStore;
class SettingsStore;
struct RunRecord;

enum LogCommand : int {
  kCommandSaveLog = 32745,
  kCommandCopyLog = 32746,
  kCommandSaveCsv = 32747,
  kCommandSaveJson = 32748,
  kCommandLogUtf8 = 32749,  // the log file in UTF-8 instead of code page 932
};

enum class ExportFormat { kCsv, kJson };

// What the exports read of the main window.
struct LogSource {
  ToolMode mode;
  bool running;           // a tool thread is running
  int listRowCount;       // rows in the list view
  const ResultStore* store;
  const RunRecord* run = nullptr;           // the run beside its rows, for CSV and JSON
  const SettingsStore* settings = nullptr;  // where the log file's encoding is kept
};

class LogExportServices {
 public:
  enum class ClipboardResult { kDone, kBusy, kFailed };

  virtual ~LogExportServices() = default;
  // The save dialog; an empty path when it was cancelled.
  virtual QString AskSavePath(QWidget* parent) = 0;
  // The save dialog for a CSV or JSON file; the log's unless replaced.
  virtual QString AskExportPath(QWidget* parent, ExportFormat) { return AskSavePath(parent); }
  virtual void ShowFileError(QWidget* parent, const QString& text) = 0;
  virtual ClipboardResult OfferClipboardText(const QString& text) = 0;
  // The pause between two attempts on a busy clipboard.
  virtual void WaitForClipboard() = 0;
  virtual int RunMenu(const std::vector<PopupItem>& items, const QPoint& globalPos, QWidget* parent) = 0;
};

// The desktop's own: QFileDialog, QMessageBox, QClipboard, QMenu.
class QtLogExportServices : public LogExportServices {
 public:
  QString AskSavePath(QWidget* parent) override;
  QString AskExportPath(QWidget* parent, ExportFormat format) override;
  void ShowFileError(QWidget* parent, const QString& text) override;
  ClipboardResult OfferClipboardText(const QString& text) override;
  void WaitForClipboard() override;
  int RunMenu(const std::vector<PopupItem>& items, const QPoint& globalPos, QWidget* parent) override;

 private:
  QString AskPath(QWidget* parent, const QStringList& filters, const QString& suffix);

  QString lastFolder_;  // the save dialog opens where the last log went
};

inline constexpr int kClipboardAttempts = 1000;

// utf8Log: the log file is kept in UTF-8 (the item is ticked).
std::vector<PopupItem> LogMenuItems(bool utf8Log = false);

// The menu under the button; runs the chosen export.
void ShowLogMenu(QWidget* button, const LogSource& source, LogExportServices& services);
// Both return whether the export ran to its end; refused (false) while a run
// is active or when the list and the store disagree in count.
bool SaveLogToFile(QWidget* parent, const LogSource& source, LogExportServices& services);
bool CopyLogToClipboard(const LogSource& source, LogExportServices& services);
// The run as CSV or JSON into a file; refused as the log is, and without a
// run record.
bool SaveRunExport(QWidget* parent, const LogSource& source, LogExportServices& services,
                   ExportFormat format);

// Replaces the file (a link: its target) with the bytes, keeping its mode.
// On failure the old file stays whole and the returned text names the cause
// and the path.
std::optional<QString> WriteLogFile(const QString& path, const std::string& bytes);

}  // namespace vireo
