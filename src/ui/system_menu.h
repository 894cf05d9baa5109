#pragma once

#include <QMenu>

#include <functional>
#include <memory>

// The window's system menu. The window manager owns the title bar's menu on
// Linux, so the main window opens this one itself (Alt+Space, or a right
// click on an empty part of the window).
namespace vireo {

struct SystemMenuHandlers {
  std::function<void()> minimize;
  std::function<void()> close;
  std::function<void()> helpContents;  // "ヘルプ目次 (&H)..."
  std::function<void()> about;         // "バージョン情報 (&A)..."
};

// Minimise, size (always greyed: only the height can change, by the frame),
// close (greyed while a run is active), a separator and the program's own
// items from the string table (101, 102), each left out when its text is.
std::unique_ptr<QMenu> BuildSystemMenuFor(QWidget* parent, bool closeEnabled,
                                          const SystemMenuHandlers& handlers);

}  // namespace vireo
