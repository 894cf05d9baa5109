#include "ui/main_message.h"

#include <QMessageBox>

#include "net/string_table.h"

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

bool AskMessageId(QWidget* parent, int32_t id) {
  return ShowBox(parent, MessageKind::Question, QString::fromStdString(MessageTextForId(id)));
}

}  // namespace vireo
