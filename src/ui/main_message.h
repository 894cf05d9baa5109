#pragma once

#include <QString>

#include <cstdint>
#include <functional>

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

// The line that follows the access error (10013): how to allow probing, by
// the capability on this executable or, except for the address mask
// request, which only a raw socket can send, by net.ipv4.ping_group_range.
QString AccessHintLine(bool maskQuery);

// A failed run's code as ShowMessageId shows it; the access error gets its
// hint line below the text. maskQuery: the run asked for the subnet mask.
void ShowRunError(QWidget* parent, int32_t code, bool maskQuery);

// A yes/no question with the string-table text of the id; true for yes.
bool AskMessageId(QWidget* parent, int32_t id);

// When a setting cannot be saved, the user is told the file and the
// system's reason once per start (the store reports its first failure only),
// after the handler that wrote it has returned; the program carries on.
void ReportSettingsFailure(SettingsStore& store, QWidget* parent);

}  // namespace vireo
