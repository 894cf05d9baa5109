#include "ui/result_list_model.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <string>

#include "ui/cp932_text.h"
#include "ui/mode_record.h"
#include "ui/row_icons.h"

namespace vireo {
namespace {

// What the comparison reads of one store entry for the sort column.
struct SortKey {
  bool stored = false;
  long number = 0;
  QString text;
  // An IPv6 address of an address column, by value; its zone, if any, is
  // left to the text.
  bool ipv6 = false;
  std::array<unsigned char, 16> bytes{};
};

// The address column holds IPv6 text with a ':', which no padded IPv4
// address has.
bool ReadIPv6(std::string_view text, std::array<unsigned char, 16>& bytes) {
  if (text.find(':') == std::string_view::npos) return false;
  const std::size_t first = text.find_first_not_of(' ');
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  const std::string address(text.substr(0, text.find('%')));
  return inet_pton(AF_INET6, address.c_str(), bytes.data()) == 1;
}

SortKey KeyOf(const ResultRow* row, int column, bool addresses) {
  SortKey key;
  if (row == nullptr) return key;
  key.stored = true;
  if (column == 0) {
    key.number = LeadingNumber(StoredText(*row, 0));
  } else if (column > 0 && column < ResultRow::kColumnCount) {
    const std::string_view text = StoredText(*row, column);
    key.text = Cp932ToQString(text);
    key.ipv6 = addresses && ReadIPv6(text, key.bytes);
  }
  return key;
}

// Padded IPv4 addresses compare as text, which is their numeric order;
// IPv6 ones by value after them, and rows without an address as text.
int CompareKeys(const SortKey& a, const SortKey& b, int column, bool descending) {
  if (!a.stored || !b.stored) return 0;
  int result = 0;
  if (column == 0) {
    result = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
  } else if (a.ipv6 != b.ipv6) {
    result = a.ipv6 ? 1 : -1;
  } else if (column > 0 && column < ResultRow::kColumnCount) {
    if (a.ipv6) {
      const int order = std::memcmp(a.bytes.data(), b.bytes.data(), a.bytes.size());
      result = (order > 0) - (order < 0);
    }
    if (result == 0) result = QString::localeAwareCompare(a.text, b.text);
  }
  return descending ? -result : result;
}

}  // namespace

long LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  long value = 0;
  // Row texts are at most 7 bytes, far below any overflow.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

int CompareRows(const ResultRow* a, const ResultRow* b, int column, bool descending,
                bool addresses) {
  return CompareKeys(KeyOf(a, column, addresses), KeyOf(b, column, addresses), column, descending);
}

ResultListModel::ResultListModel(QObject* parent) : QAbstractTableModel(parent) {
  items_.reserve(kMaxRowsPerRun);
}

void ResultListModel::SetColumns(std::vector<ListColumn> columns) {
  beginResetModel();
  items_.clear();
  store_.Clear();
  columns_ = std::move(columns);
  endResetModel();
}

void ResultListModel::Clear() {
  beginResetModel();
  items_.clear();
  store_.Clear();
  endResetModel();
}

int ResultListModel::AppendRow(const ResultRow& row, ToolMode mode) {
  Item item{};
  item.shown.state = row.state;
  const ModeRecord* record = FindModeRecord(mode);
  const int shown = record != nullptr ? static_cast<int>(record->columns.size()) : 0;
  for (int column = 0; column < shown; ++column) {
    const std::string_view text = StoredText(row, column);
    std::copy(text.begin(), text.end(), item.shown.Column(column));
    item.cells[column] = Cp932ToQString(text);
  }
  item.entry = store_.Append(row);
  const int position = RowCount();
  beginInsertRows({}, position, position);
  items_.push_back(std::move(item));
  endInsertRows();
  return position;
}

void ResultListModel::Sort(int column, bool descending) {
  const int count = RowCount();
  std::vector<SortKey> keys;
  keys.reserve(count);
  const bool addresses =
      column >= 0 && column < static_cast<int>(columns_.size()) && columns_[column].addresses;
  for (const Item& item : items_) keys.push_back(KeyOf(item.entry, column, addresses));
  std::vector<int> order(count);
  std::iota(order.begin(), order.end(), 0);
  // A merge sort stays within bounds even though rows missing from the store
  // compare equal to everything.
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    return CompareKeys(keys[x], keys[y], column, descending) < 0;
  });

  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<int> newPosition(count);
  std::vector<Item> sorted;
  sorted.reserve(kMaxRowsPerRun);
  for (int i = 0; i < count; ++i) {
    newPosition[order[i]] = i;
    sorted.push_back(std::move(items_[order[i]]));
  }
  items_ = std::move(sorted);
  const QModelIndexList persistent = persistentIndexList();
  for (const QModelIndex& index : persistent) {
    changePersistentIndex(index, this->index(newPosition[index.row()], index.column()));
  }
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString ResultListModel::CellText(int row, int column) const {
  if (row < 0 || row >= RowCount() || column < 0 || column >= ResultRow::kColumnCount) return {};
  return items_[row].cells[column];
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : RowCount();
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= RowCount() || index.column() >= columnCount()) return {};
  const Item& item = items_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return item.cells[index.column()];
    case Qt::ToolTipRole:
      // A text wider than its column is cut short; its tooltip shows it whole.
      if (item.cells[index.column()].trimmed().isEmpty()) return {};
      return item.cells[index.column()];
    case Qt::DecorationRole:
      if (index.column() == 0) {
        const QIcon& icon = RowIcon(item.shown.state);
        if (!icon.isNull()) return icon;
      }
      return {};
    case Qt::TextAlignmentRole:
      return columns_[index.column()].alignment.toInt();
    default:
      return {};
  }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return columns_[section].header;
  if (role == Qt::TextAlignmentRole) return columns_[section].alignment.toInt();
  return {};
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace vireo
