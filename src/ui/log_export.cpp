#include "ui/log_export.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QThread>
#include <QWidget>

#include <cstring>
#include <filesystem>
#include <span>

#include "net/string_table.h"
#include "settings/file_replace.h"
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

std::string LogBytes(const LogSource& source) {
  const ResultStore& store = *source.store;
  return FormatLogText(source.mode, std::span<const ResultRow>(store.begin(), store.end()));
}

QString FileErrorText(int error, const QString& path) {
  return QString::fromLocal8Bit(std::strerror(error)) + "\n" + path;
}

}  // namespace

std::vector<PopupItem> LogMenuItems() {
  return {{QStringLiteral("クリップボードへ"), kCommandCopyLog},
          {QStringLiteral("ファイルへ ．．．"), kCommandSaveLog},
          PopupItem::Separator(),
          {QStringLiteral("キャンセル"), 0}};
}

void ShowLogMenu(QWidget* button, const LogSource& source, LogExportServices& services) {
  if (source.running || source.listRowCount < 1) return;
  // Just below the button, as the help button's menu opens.
  const QPoint corner = button->mapToGlobal(QPoint(0, button->height()));
  const int command = services.RunMenu(LogMenuItems(), corner, button->window());
  if (command == kCommandCopyLog) {
    CopyLogToClipboard(source, services);
  } else if (command == kCommandSaveLog) {
    SaveLogToFile(button->window(), source, services);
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
  std::optional<QString> error;
  {
    WaitCursor wait;
    error = WriteLogFile(path, LogBytes(source));
  }
  if (error) {
    services.ShowFileError(parent, *error);
    return false;
  }
  return true;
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
  // The process's working directory stays as it is; the dialog starts where
  // the last log went, else in the home folder.
  QFileDialog dialog(parent, QString(), lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({QStringLiteral("LOGTEXT ( *.txt ; *.log )"), QStringLiteral("ALL ( *.* )")});
  dialog.setDefaultSuffix(QStringLiteral("txt"));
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
