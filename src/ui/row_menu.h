#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/mode_record.h"
#include "ui/popup_menu.h"
#include "workers/tool_mode.h"

// The menu a click on a result row offers: other modes started on the row's
// address or host name, and the commands behind its items.
namespace vireo {

class MainWindowActions;

// The values of the row last clicked, in code page 932 as the row holds them.
struct RowMenuTarget {
  std::string address;   // column 1, the blanks of the padded form removed
  std::string name;      // column 2 as shown in the menu, shortened past 32 bytes
  std::string hostName;  // column 2 whole, for the lookup itself
  std::string hardwareAddress;  // the host search's column 6, empty off the link
};

inline constexpr std::size_t kMenuNameBytes = 32;

RowMenuTarget MenuTargetFromRow(std::string_view column1, std::string_view column2,
                                std::string_view hardwareAddress = {});

// The menu's items in order, separator and "キャンセル" included; empty when
// no menu is to be shown (a run is active, a mode whose rows offer none, or
// no command item applies).
std::vector<PopupItem> BuildRowMenu(ToolMode mode, bool running, const RowMenuTarget& target);

// Switches to the command's mode and starts it on the target's value. Does
// nothing while a run is active, when that mode is already current, or when
// the value is empty or unknown.
void ExecuteRowCommand(int command, const RowMenuTarget& target, MainWindowActions& window);

// Caption of a mode button; empty for a value that is no mode.
QString ModeCaption(ToolMode mode);

}  // namespace vireo
