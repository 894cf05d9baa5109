#include "ui/input_history.h"

namespace vireo {
namespace {

constexpr const char* kSection = "Input";

std::string KeyOf(int index) { return QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0')).toStdString(); }

}  // namespace

QStringList LoadInputHistory(const SettingsStore& store) {
  QStringList history;
  for (int i = 0; i < kHistoryLength; ++i) {
    const std::string value = store.ReadString(kSection, KeyOf(i), "");
    if (value.empty()) break;
    history.append(QString::fromStdString(value));
  }
  return history;
}

QStringList RememberedHistory(QStringList history, const QString& text) {
  history.removeIf([&](const QString& entry) {
    return entry.compare(text, Qt::CaseInsensitive) == 0;
  });
  history.prepend(text);
  while (history.size() > kHistoryLength) history.removeLast();
  return history;
}

void SaveInputHistory(const SettingsStore& store, const QStringList& history) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < history.size(); ++i) entries.emplace_back(KeyOf(i), history[i].toStdString());
  store.WriteStrings(kSection, entries);
}

}  // namespace vireo
