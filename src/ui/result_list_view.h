#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>

#include <string_view>
#include <vector>

#include "ui/popup_menu.h"
#include "ui/result_columns.h"
#include "ui/result_list_model.h"
#include "ui/row_menu.h"

// The result list (control 1000): rows of every mode with their icons,
// sorting by a header click, the row menu and the cursor over the rows.
// The main window feeds it rows and tells it when the run state changes;
// everything it needs to know about the window comes through
// MainWindowActions.
namespace vireo {

class MainWindowActions;

class ResultListView : public QTreeView {
  Q_OBJECT

 public:
  explicit ResultListView(MainWindowActions& window, QWidget* parent = nullptr);

  // Mode switch: removes rows and columns, empties the store and inserts the
  // mode's columns, sized from their texts in the list's font to fill the
  // list's width.
  void SetColumns(ToolMode mode);
  // Run start: empties the list and the store together, and gives the
  // columns their mode's widths again.
  void ClearRows();
  // A delivered row: stored while the store has room, shown and scrolled to
  // with the next paint, or within a fifth of a second of the rows shown
  // before it, so rows arriving together cost one repaint. An address wider
  // than its column (IPv6) widens the column for the run, taking the room
  // from the names column beside it.
  void AppendRow(const ResultRow& row, ToolMode mode);

  // A header click; also the run end with column 0 after ResetSortColumn.
  void SortRows(int column);
  void ResetSortColumn() { sortColumn_ = -1; }
  int SortColumn() const { return sortColumn_; }
  bool SortDescending() const { return descending_; }

  int RowCount() const { return model_.RowCount(); }
  // A cell's text as shown, in the list's current order.
  QString CellText(int row, int column) const { return model_.CellText(row, column); }
  const ResultStore& Store() const { return model_.Store(); }
  const ResultListModel& Model() const { return model_; }

  // Re-evaluates the cursor over the rows; the window calls it when a run
  // starts or ends.
  void UpdateCursor();

  // The row menu for a click at a point of the rows' area.
  void ShowRowMenu(const QPoint& viewportPos, const QPoint& globalPos);
  // The row menu of the current row, from the keyboard (Menu, Shift+F10).
  void ShowCurrentRowMenu();
  // Puts the current row on the clipboard as its line of the log (Ctrl+C).
  void CopyCurrentRow();
  // The values of the row last clicked; the menu's commands act on them.
  const RowMenuTarget& MenuTarget() const { return menuTarget_; }
  void ExecuteCommand(int command);
  // Tests replace the menu with a scripted choice.
  void SetPopupRunner(PopupRunner runner) { popupRunner_ = std::move(runner); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void doItemsLayout() override;
  void verticalScrollbarValueChanged(int value) override;

 private:
  // Lays out and paints only the rows appended since the last layout, then
  // scrolls to the last row.
  void ShowAppendedRows();
  void PaintAppendedRows();
  void FitAddress(std::string_view address);

  MainWindowActions& window_;
  ResultListModel model_;
  int sortColumn_ = -1;
  bool descending_ = false;
  RowMenuTarget menuTarget_;
  PopupRunner popupRunner_ = RunPopupMenu;
  std::vector<ListColumn> columns_;  // the mode's columns
  std::vector<int> modeWidths_;      // their widths before any run widened one
  int addressColumn_ = -1;           // the column of addresses, -1 for none
  int padding_ = 0;                  // pixels beside a column's text
  int shownRows_ = 0;      // rows the view has laid out
  int unpaintedRow_ = -1;  // first row laid out but not painted yet
  QTimer showTimer_;       // runs while appended rows wait to be shown
  QElapsedTimer lastShown_;
};

}  // namespace vireo
