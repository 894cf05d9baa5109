#include "ui/result_list_view.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>

#include "ui/main_window_actions.h"
#include "ui/row_icons.h"
#include "ui/wait_cursor.h"

namespace vireo {
namespace {

// The row is found at this distance from the left edge whichever column was
// clicked.
constexpr int kHitTestX = 8;

}  // namespace

ResultListView::ResultListView(MainWindowActions& window, QWidget* parent)
    : QTreeView(parent), window_(window) {
  setModel(&model_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setIconSize(QSize(kRowIconSize, kRowIconSize));
  setSortingEnabled(false);
  header()->setSectionsClickable(true);
  header()->setSectionsMovable(false);
  header()->setStretchLastSection(false);
  connect(header(), &QHeaderView::sectionClicked, this, &ResultListView::SortRows);
  UpdateCursor();
}

void ResultListView::SetColumns(ToolMode mode, int averageCharWidth) {
  std::vector<ListColumn> columns = ListColumnsFor(mode);
  model_.SetColumns(columns);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    setColumnWidth(i, columns[i].PixelWidth(averageCharWidth));
  }
  UpdateCursor();
}

void ResultListView::SetColumns(ToolMode mode) {
  SetColumns(mode, QFontMetrics(font()).averageCharWidth());
}

void ResultListView::ClearRows() {
  model_.Clear();
  UpdateCursor();
}

void ResultListView::AppendRow(const ResultRow& row, ToolMode mode) {
  const int position = model_.AppendRow(row, mode);
  scrollTo(model_.index(position, 0));
  viewport()->update();
  if (position == 0) UpdateCursor();
}

void ResultListView::SortRows(int column) {
  if (window_.RunActive() || RowCount() < 2) return;
  if (window_.CurrentMode() == kNameLookup && column == 0) return;
  WaitCursor wait;
  descending_ = column == sortColumn_ ? !descending_ : false;
  sortColumn_ = column;
  model_.Sort(column, descending_);
}

void ResultListView::UpdateCursor() {
  if (window_.RunActive()) {
    viewport()->setCursor(Qt::WaitCursor);
  } else if (RowCount() > 0 && window_.CurrentMode() != kServiceSearch) {
    viewport()->setCursor(ListCursor());
  } else {
    viewport()->setCursor(Qt::ArrowCursor);
  }
}

void ResultListView::ShowRowMenu(const QPoint& viewportPos, const QPoint& globalPos) {
  const bool running = window_.RunActive();
  const ToolMode mode = window_.CurrentMode();
  if (mode == kServiceSearch || running || RowCount() == 0) return;
  const QModelIndex hit = indexAt(QPoint(kHitTestX, viewportPos.y()));
  if (!hit.isValid()) return;
  const QModelIndex rowIndex = model_.index(hit.row(), 0);
  setCurrentIndex(rowIndex);
  selectionModel()->select(rowIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

  const ResultRow& row = model_.ShownRow(hit.row());
  menuTarget_ = MenuTargetFromRow(StoredText(row, 1), StoredText(row, 2));
  const std::vector<PopupItem> items = BuildRowMenu(mode, running, menuTarget_);
  if (items.empty()) return;
  const int command = popupRunner_(items, globalPos + QPoint(15, 10), this);
  if (command != 0) ExecuteCommand(command);
}

void ResultListView::ExecuteCommand(int command) {
  // The window's mode switch empties this list; work on a copy.
  const RowMenuTarget target = menuTarget_;
  ExecuteRowCommand(command, target, window_);
}

void ResultListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    setFocus(Qt::MouseFocusReason);
  }
  QTreeView::mousePressEvent(event);
}

void ResultListView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) {
    ShowRowMenu(event->position().toPoint(), event->globalPosition().toPoint());
  }
}

void ResultListView::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Mouse) {
    // Scroll areas hand on their viewport's events, positions included.
    ShowRowMenu(event->pos(), event->globalPos());
    event->accept();
  }
}

}  // namespace vireo
