#include "ui/result_list_view.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include "ui/cp932_text.h"
#include "ui/log_layout.h"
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
  // Anything but an appended row lays out and paints the whole list.
  connect(&model_, &QAbstractItemModel::modelReset, this, [this] { shownRows_ = -1; });
  connect(&model_, &QAbstractItemModel::layoutChanged, this, [this] { shownRows_ = -1; });
  UpdateCursor();
}

void ResultListView::SetColumns(ToolMode mode) {
  const std::vector<ListColumn> columns = ListColumnsFor(mode);
  model_.SetColumns(columns);
  // Room for the vertical scroll bar is kept, so that the columns still fit
  // once the rows outgrow the list.
  const int available = width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int cellMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  const int headerMargin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
  const int padding = 2 * std::max(cellMargin, headerMargin) + 2;
  const std::vector<int> widths =
      ColumnWidths(columns, QFontMetrics(font()), available, padding, iconSize().width() + 2 * cellMargin);
  for (int i = 0; i < static_cast<int>(widths.size()); ++i) setColumnWidth(i, widths[i]);
  UpdateCursor();
}

void ResultListView::ClearRows() {
  model_.Clear();
  UpdateCursor();
}

void ResultListView::AppendRow(const ResultRow& row, ToolMode mode) {
  const int position = model_.AppendRow(row, mode);
  if (!appendPending_) {
    appendPending_ = true;
    QMetaObject::invokeMethod(this, &ResultListView::ShowAppendedRows, Qt::QueuedConnection);
  }
  if (position == 0) UpdateCursor();
}

void ResultListView::ShowAppendedRows() {
  if (!appendPending_) return;
  appendPending_ = false;
  executeDelayedItemsLayout();
  if (RowCount() > 0) scrollTo(model_.index(RowCount() - 1, 0));
}

void ResultListView::doItemsLayout() {
  const int first = shownRows_;
  const int count = RowCount();
  shownRows_ = count;
  if (first <= 0 || count <= first || !isVisible()) {
    QTreeView::doItemsLayout();
    return;
  }
  // The tree view repaints all of its rows after a layout; only the appended
  // ones are new. (Scrolling them into view moves the rest without a repaint.)
  viewport()->setAttribute(Qt::WA_UpdatesDisabled, true);
  QTreeView::doItemsLayout();
  viewport()->setAttribute(Qt::WA_UpdatesDisabled, false);
  const QRect top = visualRect(model_.index(first, 0));
  const QRect bottom = visualRect(model_.index(count - 1, 0));
  viewport()->update(QRect(0, top.top(), viewport()->width(), bottom.bottom() - top.top() + 1));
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

void ResultListView::ShowCurrentRowMenu() {
  if (RowCount() == 0) return;
  QModelIndex current = currentIndex();
  if (!current.isValid()) current = model_.index(0, 0);
  scrollTo(current);
  const QRect row = visualRect(current);
  ShowRowMenu(row.center(), viewport()->mapToGlobal(QPoint(kHitTestX, row.bottom())));
}

void ResultListView::CopyCurrentRow() {
  const QModelIndex current = currentIndex();
  const LogLayout* layout = LogLayoutFor(window_.CurrentMode());
  if (!current.isValid() || layout == nullptr) return;
  const std::string line = FormatLogRow(*layout, model_.ShownRow(current.row()));
  QGuiApplication::clipboard()->setText(Cp932ToQString(line));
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
  } else {
    ShowCurrentRowMenu();
  }
  event->accept();
}

void ResultListView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    CopyCurrentRow();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Menu ||
      (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
    ShowCurrentRowMenu();
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

}  // namespace vireo
