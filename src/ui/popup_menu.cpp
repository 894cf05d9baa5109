#include "ui/popup_menu.h"

#include <QAction>
#include <QMenu>

namespace vireo {

int RunPopupMenu(const std::vector<PopupItem>& items, const QPoint& globalPos, QWidget* parent) {
  QMenu menu(parent);
  for (const PopupItem& item : items) {
    if (item.separator) {
      menu.addSeparator();
    } else {
      // Item texts carry host names: an '&' is shown, never an accelerator.
      QString text = item.text;
      QAction* action = menu.addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
      action->setData(item.command);
      action->setCheckable(item.checkable);
      action->setChecked(item.checked);
    }
  }
  const QAction* chosen = menu.exec(globalPos);
  return chosen ? chosen->data().toInt() : 0;
}

}  // namespace vireo
