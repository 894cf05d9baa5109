#include "ui/log_export.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QThread>
#include <QWidget>

#include <cstring>
#include <filesystem>
#include <functional>
#include <span>

#include "report/run_export.h"
#include "settings/file_replace.h"
#include "settings/setting_keys.h"
#include "settings/settings_store.h"
#include "text/string_table.h"
#include "ui/cp932_text.h"
#include "ui/log_layout.h"
#include "ui/result_store.h"
#include "ui/wait_cursor.h"

namespace vireo {
namespace {

bool ExportAllowed(const LogSource& source) {
  return !source.running && source.store != nullptr && LogLayoutFor(source.mode) != nullptr &&
         source.listRowCount == source.store->Count();
}

std::span<const ResultRow> StoredRows(const LogSource& source) {
  return {source.store->begin(), source.store->end()};
}

std::string LogBytes(const LogSource& source) { return FormatLogText(source.mode, StoredRows(source)); }

bool Utf8Log(const SettingsStore* settings) {
  return settings != nullptr && settings->Read(kLogUtf8) != 0;
}

// Writes under the wait cursor; a failure is shown.
bool WriteExport(QWidget* parent, const QString& path, const std::function<std::string()>& bytes,
                 LogExportServices& services) {
  std::optional<QString> error;
  {
    WaitCursor wait;
    error = WriteLogFile(path, bytes());
  }
  if (error) {
    services.ShowFileError(parent, *error);
    return false;
  }
  return true;
}

QString FileErrorText(int error, const QString& path) {
  return QString::fromLocal8Bit(std::strerror(error)) + "\n" + path;
}

}  // namespace

std::vector<PopupItem> LogMenuItems(bool utf8Log) {
  return {{QStringLiteral("クリップボードへ"), kCommandCopyLog},
          {QStringLiteral("ファイルへ ．．．"), kCommandSaveLog},
          {QStringLiteral("CSV ファイルへ ．．．"), kCommandSaveCsv},
          {QStringLiteral("JSON ファイルへ ．．．"), kCommandSaveJson},
          PopupItem::Separator(),
          {QStringLiteral("ログファイルを UTF-8 で書く"), kCommandLogUtf8, false, true, utf8Log},
          PopupItem::Separator(),
          {QStringLiteral("キャンセル"), 0}};
}

void ShowLogMenu(QWidget* button, const LogSource& source, LogExportServices& services) {
  if (source.running || source.listRowCount < 1) return;
  // Just below the button, as the help button's menu opens.
  const QPoint corner = button->mapToGlobal(QPoint(0, button->height()));
  const bool utf8Log = Utf8Log(source.settings);
  const int command = services.RunMenu(LogMenuItems(utf8Log), corner, button->window());
  if (command == kCommandCopyLog) {
    CopyLogToClipboard(source, services);
  } else if (command == kCommandSaveLog) {
    SaveLogToFile(button->window(), source, services);
  } else if (command == kCommandSaveCsv || command == kCommandSaveJson) {
    SaveRunExport(button->window(), source, services,
                  command == kCommandSaveCsv ? ExportFormat::kCsv : ExportFormat::kJson);
  } else if (command == kCommandLogUtf8 && source.settings != nullptr) {
    source.settings->Write(kLogUtf8, utf8Log ? 0 : 1);
  }
}

std::optional<QString> WriteLogFile(const QString& path, const std::string& bytes) {
  const QByteArray name = QFile::encodeName(path);
  const int error = ReplaceFileContents(std::filesystem::path(name.toStdString()), bytes);
  if (error != 0) return FileErrorText(error, path);
  return std::nullopt;
}

bool SaveLogToFile(QWidget* parent, const LogSource& source, LogExportServices& services) {
  if (!ExportAllowed(source)) return false;
  const QString path = services.AskSavePath(parent);
  if (path.isEmpty()) return false;
  return WriteExport(parent, path, [&] {
    std::string bytes = LogBytes(source);
    return Utf8Log(source.settings) ? Cp932ToUtf8(bytes) : bytes;
  }, services);
}

bool SaveRunExport(QWidget* parent, const LogSource& source, LogExportServices& services,
                   ExportFormat format) {
  if (!ExportAllowed(source) || source.run == nullptr) return false;
  const QString path = services.AskExportPath(parent, format);
  if (path.isEmpty()) return false;
  RunRecord run = *source.run;
  run.rows = StoredRows(source);
  return WriteExport(parent, path, [&] {
    return format == ExportFormat::kCsv ? FormatRunCsv(run) : FormatRunJson(run);
  }, services);
}

bool CopyLogToClipboard(const LogSource& source, LogExportServices& services) {
  if (!ExportAllowed(source)) return false;
  WaitCursor wait;
  const QString text = Cp932ToQString(LogBytes(source));
  for (int attempt = 1; attempt <= kClipboardAttempts; ++attempt) {
    switch (services.OfferClipboardText(text)) {
      case LogExportServices::ClipboardResult::kDone: return true;
      case LogExportServices::ClipboardResult::kFailed: return false;
      case LogExportServices::ClipboardResult::kBusy:
        if (attempt < kClipboardAttempts) services.WaitForClipboard();
        break;
    }
  }
  return false;
}

QString QtLogExportServices::AskSavePath(QWidget* parent) {
  return AskPath(parent, {QStringLiteral("LOGTEXT ( *.txt ; *.log )"), QStringLiteral("ALL ( *.* )")},
                 QStringLiteral("txt"));
}

QString QtLogExportServices::AskExportPath(QWidget* parent, ExportFormat format) {
  if (format == ExportFormat::kCsv) {
    return AskPath(parent, {QStringLiteral("CSV ( *.csv )"), QStringLiteral("ALL ( *.* )")},
                   QStringLiteral("csv"));
  }
  return AskPath(parent, {QStringLiteral("JSON ( *.json )"), QStringLiteral("ALL ( *.* )")},
                 QStringLiteral("json"));
}

QString QtLogExportServices::AskPath(QWidget* parent, const QStringList& filters,
                                     const QString& suffix) {
  // The process's working directory stays as it is; the dialog starts where
  // the last log went, else in the home folder.
  QFileDialog dialog(parent, QString(), lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(suffix);
  // "*.*" would hide every file without a dot in its name; "ALL" means all.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    if (!filter.startsWith(QStringLiteral("ALL"))) return;
    if (auto* files = dialog.findChild<QFileSystemModel*>()) files->setNameFilters({QStringLiteral("*")});
  });
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return {};
  lastFolder_ = QFileInfo(chosen.front()).absolutePath();
  return chosen.front();
}

void QtLogExportServices::ShowFileError(QWidget* parent, const QString& text) {
  QMessageBox::warning(parent, QString::fromStdString(ApplicationTitle()), text, QMessageBox::Ok);
}

LogExportServices::ClipboardResult QtLogExportServices::OfferClipboardText(const QString& text) {
  // The desktop's clipboard is never held open by another program; only a
  // missing clipboard fails.
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return ClipboardResult::kFailed;
  clipboard->setText(text, QClipboard::Clipboard);
  return ClipboardResult::kDone;
}

void QtLogExportServices::WaitForClipboard() { QThread::msleep(1); }

int QtLogExportServices::RunMenu(const std::vector<PopupItem>& items, const QPoint& globalPos,
                                 QWidget* parent) {
  return RunPopupMenu(items, globalPos, parent);
}

}  // namespace vireo
