#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <string_view>
#include <vector>

#include "ui/result_columns.h"
#include "ui/result_store.h"
#include "workers/result_row.h"
#include "workers/tool_mode.h"

// The rows of the result list with their store entries. The list's order
// changes only by sorting; the store keeps arrival order.
namespace vireo {

// Decimal value of the leading digits after leading blanks; 0 without digits.
long LeadingNumber(std::string_view text);

// Sort comparison of two store entries: negative, zero or positive. A row
// missing from the store (null) compares equal to every row. Column 0 is
// numeric, columns 1-5 compare their Unicode texts locale-aware; in a column
// of `addresses`, IPv6 addresses follow all other texts, in address order.
int CompareRows(const ResultRow* a, const ResultRow* b, int column, bool descending,
                bool addresses = false);

class ResultListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ResultListModel(QObject* parent = nullptr);

  // Replaces the columns; the rows and the store are emptied with them.
  void SetColumns(std::vector<ListColumn> columns);
  const std::vector<ListColumn>& Columns() const { return columns_; }
  // Empties the list and the store together.
  void Clear();
  // Shows the columns the mode fills and keeps a copy in the store while it
  // has room. Returns the new row's number.
  int AppendRow(const ResultRow& row, ToolMode mode);
  void Sort(int column, bool descending);

  int RowCount() const { return static_cast<int>(items_.size()); }
  QString CellText(int row, int column) const;
  // The row's texts as shown (columns the mode does not fill are empty).
  const ResultRow& ShownRow(int row) const { return items_[row].shown; }
  const ResultRow* StoreEntry(int row) const { return items_[row].entry; }
  const ResultStore& Store() const { return store_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  struct Item {
    ResultRow shown;
    const ResultRow* entry;  // the store entry, null when the store was full
    QString cells[ResultRow::kColumnCount];
  };

  std::vector<ListColumn> columns_;
  std::vector<Item> items_;
  ResultStore store_;
};

}  // namespace vireo
