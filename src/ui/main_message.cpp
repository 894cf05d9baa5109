#include "ui/main_message.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

#include <cstring>

#include "settings/settings_store.h"
#include "text/string_table.h"

namespace vireo {
namespace {

MessageFunction& Slot() {
  static MessageFunction function;
  return function;
}

bool ShowBox(QWidget* parent, MessageKind kind, const QString& text) {
  if (Slot()) return Slot()(parent, kind, text);
  if (kind == MessageKind::Question) {
    return QMessageBox::question(parent, QString::fromStdString(ApplicationTitle()), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
  }
  QMessageBox::critical(parent, QString::fromStdString(ApplicationTitle()), text, QMessageBox::Ok);
  return true;
}

}  // namespace

MessageFunction SetMessageFunction(MessageFunction function) {
  MessageFunction previous = std::move(Slot());
  Slot() = std::move(function);
  return previous;
}

void ShowMessageId(QWidget* parent, int32_t id) {
  ShowBox(parent, MessageKind::Error, QString::fromStdString(MessageTextForId(id)));
}

void ShowRunError(QWidget* parent, int32_t code, MissingRight missing) {
  ShowBox(parent, MessageKind::Error, RunErrorText(code, missing));
}

bool AskMessageId(QWidget* parent, int32_t id, int32_t reasonId) {
  return ShowBox(parent, MessageKind::Question, QString::fromStdString(QuestionText(id, reasonId)));
}

void ReportReinstallNeeded(QWidget* parent) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [parent = QPointer<QWidget>(parent)] { ShowBox(parent, MessageKind::Error, ReinstallNotice()); },
      Qt::QueuedConnection);
}

void ReportSettingsFailure(SettingsStore& store, QWidget* parent) {
  store.OnFirstWriteFailure([parent = QPointer<QWidget>(parent)](
                                const std::filesystem::path& path, int error) {
    const QString text = QStringLiteral("設定を保存できませんでした。\n") +
                         QString::fromStdString(path.string()) + "\n" +
                         QString::fromLocal8Bit(std::strerror(error));
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [parent, text] { ShowBox(parent, MessageKind::Error, text); },
        Qt::QueuedConnection);
  });
}

}  // namespace vireo
