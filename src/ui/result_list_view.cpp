#include "ui/result_list_view.h"

#include <algorithm>
#include <map>
#include <utility>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include "ui/cp932_text.h"
#include "ui/log_layout.h"
#include "ui/result_store.h"
#include "ui/main_window_actions.h"
#include "ui/mode_record.h"
#include "ui/row_icons.h"
#include "ui/wait_cursor.h"

namespace vireo {
namespace {

// The row is found at this distance from the left edge whichever column was
// clicked.
constexpr int kHitTestX = 8;

// Rows arriving faster than this are shown together.
constexpr qint64 kShowIntervalMs = 200;

// The tree view measures its first row again at every layout, that is with
// every appended row, and measuring lays out each cell's text. A cell's size
// is kept while its text, icon and font stay the same.
class RowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString text = index.data(Qt::DisplayRole).toString();
    const bool icon = index.data(Qt::DecorationRole).isValid();
    Measured& kept = measured_[index.column()];
    if (!kept.size.isValid() || kept.text != text || kept.icon != icon || kept.font != option.font ||
        kept.decorationSize != option.decorationSize) {
      kept = {text, icon, option.font, option.decorationSize,
              QStyledItemDelegate::sizeHint(option, index)};
    }
    return kept.size;
  }

 private:
  struct Measured {
    QString text;
    bool icon = false;
    QFont font;
    QSize decorationSize;
    QSize size;
  };
  mutable std::map<int, Measured> measured_;
};

}  // namespace

ResultListView::ResultListView(MainWindowActions& window, QWidget* parent)
    : QTreeView(parent), window_(window) {
  setModel(&model_);
  setItemDelegate(new RowDelegate(this));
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
  showTimer_.setSingleShot(true);
  connect(&showTimer_, &QTimer::timeout, this, &ResultListView::ShowAppendedRows);
  UpdateCursor();
}

void ResultListView::SetColumns(ToolMode mode) {
  const ModeRecord* record = FindModeRecord(mode);
  const std::vector<ListColumn> columns = record != nullptr ? record->columns : std::vector<ListColumn>();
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
  columns_ = columns;
  modeWidths_ = widths;
  padding_ = padding;
  addressColumn_ = -1;
  for (int i = 0; i + 1 < static_cast<int>(columns.size()); ++i) {
    if (columns[i].addresses) addressColumn_ = i;
  }
  UpdateCursor();
}

void ResultListView::ClearRows() {
  model_.Clear();
  for (int i = 0; i < static_cast<int>(modeWidths_.size()); ++i) {
    if (columnWidth(i) != modeWidths_[i]) setColumnWidth(i, modeWidths_[i]);
  }
  UpdateCursor();
}

void ResultListView::FitAddress(std::string_view address) {
  // Only an IPv6 address is longer than the padded IPv4 text the column is
  // sized for; an IPv4 row costs one length test.
  if (address.size() <= static_cast<std::size_t>(columns_[addressColumn_].widest.size())) return;
  const QFontMetrics metrics(font());
  const int needed =
      metrics.horizontalAdvance(QString::fromLatin1(address.data(), static_cast<qsizetype>(address.size()))) +
      padding_;
  const int now = columnWidth(addressColumn_);
  if (needed <= now) return;
  const int names = addressColumn_ + 1;
  const int namesFloor = metrics.horizontalAdvance(columns_[names].header) + padding_;
  setColumnWidth(addressColumn_, needed);
  setColumnWidth(names, std::max(namesFloor, columnWidth(names) - (needed - now)));
}

void ResultListView::AppendRow(const ResultRow& row, ToolMode mode) {
  if (addressColumn_ >= 0) FitAddress(StoredText(row, addressColumn_));
  const int position = model_.AppendRow(row, mode);
  if (!showTimer_.isActive()) {
    // Rows streaming in are shown a few times a second, not with a paint
    // each; a row after a pause is shown at once.
    const qint64 since = lastShown_.isValid() ? lastShown_.elapsed() : kShowIntervalMs;
    showTimer_.start(static_cast<int>(std::clamp<qint64>(kShowIntervalMs - since, 0, kShowIntervalMs)));
  }
  if (position == 0) UpdateCursor();
}

void ResultListView::ShowAppendedRows() {
  showTimer_.stop();
  lastShown_.start();
  executeDelayedItemsLayout();
  PaintAppendedRows();
  if (RowCount() > 0) scrollTo(model_.index(RowCount() - 1, 0));
}

void ResultListView::PaintAppendedRows() {
  const int first = std::exchange(unpaintedRow_, -1);
  const int count = RowCount();
  if (first < 0 || first >= count) return;
  const QRect top = visualRect(model_.index(first, 0));
  const QRect bottom = visualRect(model_.index(count - 1, 0));
  viewport()->update(QRect(0, top.top(), viewport()->width(), bottom.bottom() - top.top() + 1));
  verticalScrollBar()->update();
}

void ResultListView::doItemsLayout() {
  const int first = shownRows_;
  const int count = RowCount();
  shownRows_ = count;
  if (first <= 0 || count <= first || !isVisible()) {
    unpaintedRow_ = -1;
    QTreeView::doItemsLayout();
    return;
  }
  // The tree view repaints all of its rows, its header and its scroll bar
  // after a layout; only the appended rows are new, and they are painted
  // when they are shown. (Scrolling them into view moves the rest without a
  // repaint.)
  QWidget* const quiet[] = {viewport(), header()->viewport(), verticalScrollBar()};
  for (QWidget* widget : quiet) widget->setAttribute(Qt::WA_UpdatesDisabled, true);
  QTreeView::doItemsLayout();
  for (QWidget* widget : quiet) widget->setAttribute(Qt::WA_UpdatesDisabled, false);
  unpaintedRow_ = unpaintedRow_ < 0 ? first : std::min(unpaintedRow_, first);
  if (!showTimer_.isActive()) PaintAppendedRows();
}

void ResultListView::verticalScrollbarValueChanged(int value) {
  // The base class asks the display server where the pointer is, a round
  // trip for every scrolled row, to update the row under it; with the
  // pointer elsewhere there is none.
  if (viewport()->underMouse()) QTreeView::verticalScrollbarValueChanged(value);
}

void ResultListView::SortRows(int column) {
  if (window_.RunActive() || RowCount() < 2) return;
  if (!RecordOf(window_.CurrentMode()).sorted && column == 0) return;
  // The rows shown so far are scrolled to before the order changes.
  if (showTimer_.isActive()) ShowAppendedRows();
  WaitCursor wait;
  descending_ = column == sortColumn_ ? !descending_ : false;
  sortColumn_ = column;
  model_.Sort(column, descending_);
}

void ResultListView::UpdateCursor() {
  if (window_.RunActive()) {
    viewport()->setCursor(Qt::WaitCursor);
  } else if (RowCount() > 0 && RecordOf(window_.CurrentMode()).rowMenu) {
    viewport()->setCursor(ListCursor());
  } else {
    viewport()->setCursor(Qt::ArrowCursor);
  }
}

void ResultListView::ShowRowMenu(const QPoint& viewportPos, const QPoint& globalPos) {
  const bool running = window_.RunActive();
  const ToolMode mode = window_.CurrentMode();
  if (!RecordOf(mode).rowMenu || running || RowCount() == 0) return;
  const QModelIndex hit = indexAt(QPoint(kHitTestX, viewportPos.y()));
  if (!hit.isValid()) return;
  const QModelIndex rowIndex = model_.index(hit.row(), 0);
  setCurrentIndex(rowIndex);
  selectionModel()->select(rowIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

  const ResultRow& row = model_.ShownRow(hit.row());
  menuTarget_ = MenuTargetFromRow(StoredText(row, 1), StoredText(row, 2),
                                  StoredText(row, ResultRow::kHardwareAddressColumn));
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
  const ResultRow& row = model_.ShownRow(current.row());
  const std::string line = FormatLogRow(FittedLogLayout(*layout, {&row, 1}), row);
  QGuiApplication::clipboard()->setText(Cp932ToQString(line));
}

void ResultListView::ExecuteCommand(int command) {
  // The window's mode switch empties this list; work on a copy.
  const RowMenuTarget target = menuTarget_;
  if (command == kCommandCopyHardwareAddress) {
    QGuiApplication::clipboard()->setText(Cp932ToQString(target.hardwareAddress));
    return;
  }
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
