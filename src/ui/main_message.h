#pragma once

#include <QString>

#include <cstdint>
#include <functional>

#include "ui/run_error_text.h"

class QWidget;

namespace vireo {
class SettingsStore;
}

// Message boxes of the main window, behind one seam so that tests can see
// them without a modal box waiting for a click.
namespace vireo {

enum class MessageKind { Error, Question };

// Shows the text and returns true for yes (OK counts as yes).
using MessageFunction =
    std::function<bool(QWidget* parent, MessageKind kind, const QString& text)>;

// Replaces the message box; an empty function restores the real one.
// Returns the previous function.
MessageFunction SetMessageFunction(MessageFunction function);

// The string-table text of the id with the stop icon and OK, captioned
// "Vireo 2.0"; an id without text shows "エラーが発生しました。" (9998).
void ShowMessageId(QWidget* parent, int32_t id);

// A failed run's code as ShowMessageId shows it, in RunErrorText's words.
void ShowRunError(QWidget* parent, int32_t code, MissingRight missing = MissingRight::kEchoSocket);

// A yes/no question with the string-table text of the id; true for yes.
// reasonId: a line above it saying why it is asked (0: none).
bool AskMessageId(QWidget* parent, int32_t id, int32_t reasonId = 0);

// The reinstall notice, once the event loop runs.
void ReportReinstallNeeded(QWidget* parent);

// When a setting cannot be saved, the user is told the file and the
// system's reason once per start (the store reports its first failure only),
// after the handler that wrote it has returned; the program carries on.
void ReportSettingsFailure(SettingsStore& store, QWidget* parent);

}  // namespace vireo
