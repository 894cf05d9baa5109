#include "ui/single_line_input.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace vireo {

void KeepFirstLine(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    const qsizetype end = text.indexOf(lineBreak);
    if (end < 0) return;
    edit->setText(text.left(end));
    edit->setCursorPosition(static_cast<int>(end));
  });
}

}  // namespace vireo
