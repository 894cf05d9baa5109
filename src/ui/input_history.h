#pragma once

#include <QString>
#include <QStringList>

#include "settings/settings_store.h"

// The host combo box's history of targets: at most ten, most recent first,
// kept in section "Input" under "000" to "009".
namespace vireo {

inline constexpr int kHistoryLength = 10;

// Entries "000" onwards up to the first empty one.
QStringList LoadInputHistory(const SettingsStore& store);

// The text moved (or added) to the top; an entry that differs only in letter
// case gives way to it; the eleventh entry falls off.
QStringList RememberedHistory(QStringList history, const QString& text);

// Writes every entry under its index.
void SaveInputHistory(const SettingsStore& store, const QStringList& history);

}  // namespace vireo
