#pragma once

#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

// Popup menus are built as plain item lists, so the rules that make them can
// be checked without opening a menu.
namespace vireo {

struct PopupItem {
  QString text;            // empty for a separator
  int command = 0;         // 0: the item does nothing ("キャンセル")
  bool separator = false;
  bool checkable = false;  // an on/off item, ticked when `checked`
  bool checked = false;

  static PopupItem Separator() { return {QString(), 0, true}; }
  bool operator==(const PopupItem&) const = default;
};

// Opens the menu with its top-left corner at globalPos and returns the chosen
// item's command, or 0 when the menu was dismissed.
int RunPopupMenu(const std::vector<PopupItem>& items, const QPoint& globalPos, QWidget* parent);

using PopupRunner =
    std::function<int(const std::vector<PopupItem>& items, const QPoint& globalPos, QWidget* parent)>;

}  // namespace vireo
