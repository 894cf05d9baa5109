#include "ui/row_menu.h"

#include "net/ipv4_address.h"
#include "text/cp932.h"
#include "ui/cp932_text.h"
#include "ui/main_window_actions.h"

namespace vireo {
namespace {

const std::string& UnknownValue() {
  static const std::string unknown = Utf8ToCp932("＜不明＞");
  return unknown;
}

bool Usable(const std::string& value) { return !value.empty() && value != UnknownValue(); }

QString ItemText(ToolMode mode, const std::string& value) {
  return ModeCaption(mode) + " - [ " + Cp932ToQString(value) + " ]";
}

struct CommandTarget {
  ToolMode mode;
  bool byName;  // the host name rather than the address
};

bool CommandTargetOf(int command, CommandTarget& out) {
  switch (command) {
    case kCommandConnectionTest: out = {kConnectionTest, false}; return true;
    case kCommandHostSearch: out = {kHostSearch, false}; return true;
    case kCommandRouteTrace: out = {kRouteTrace, false}; return true;
    case kCommandLookupAddress: out = {kNameLookup, false}; return true;
    case kCommandLookupName: out = {kNameLookup, true}; return true;
    case kCommandServiceSearch: out = {kServiceSearch, false}; return true;
    default: return false;
  }
}

}  // namespace

QString ModeCaption(ToolMode mode) {
  switch (mode) {
    case kConnectionTest: return QStringLiteral("接続テスト");
    case kHostSearch: return QStringLiteral("ホスト検索");
    case kRouteTrace: return QStringLiteral("ルート調査");
    case kNameLookup: return QStringLiteral("ネーム参照");
    case kServiceSearch: return QStringLiteral("サービス検索");
  }
  return {};
}

RowMenuTarget MenuTargetFromRow(std::string_view column1, std::string_view column2) {
  RowMenuTarget target;
  target.address = UnpadAddress(column1);
  target.hostName = std::string(column2);
  if (column2.size() > kMenuNameBytes) {
    // Cut on a character boundary so a double-byte character is never split.
    target.name = std::string(CutCp932(column2, kMenuNameBytes)) + ".....";
  } else {
    target.name = target.hostName;
  }
  return target;
}

std::vector<PopupItem> BuildRowMenu(ToolMode mode, bool running, const RowMenuTarget& target) {
  std::vector<PopupItem> items;
  if (running || mode == kServiceSearch) return items;
  if (Usable(target.address)) {
    static constexpr struct {
      ToolMode mode;
      int command;
    } kAddressItems[] = {{kConnectionTest, kCommandConnectionTest},
                         {kHostSearch, kCommandHostSearch},
                         {kRouteTrace, kCommandRouteTrace},
                         {kNameLookup, kCommandLookupAddress}};
    for (const auto& item : kAddressItems) {
      if (item.mode != mode) items.push_back({ItemText(item.mode, target.address), item.command});
    }
  }
  if (Usable(target.name) && mode != kNameLookup) {
    items.push_back({ItemText(kNameLookup, target.name), kCommandLookupName});
  }
  if (Usable(target.address)) {
    items.push_back({ItemText(kServiceSearch, target.address), kCommandServiceSearch});
  }
  if (items.empty()) return items;
  items.push_back(PopupItem::Separator());
  items.push_back({QStringLiteral("キャンセル"), 0});
  return items;
}

void ExecuteRowCommand(int command, const RowMenuTarget& target, MainWindowActions& window) {
  CommandTarget what{};
  if (!CommandTargetOf(command, what)) return;
  const std::string& value = what.byName ? target.hostName : target.address;
  if (window.RunActive() || window.CurrentMode() == what.mode || !Usable(value)) return;
  if (command == kCommandHostSearch) {
    // Host search must take a host name or address, not a network address.
    window.Settings().WriteInt("MltPingSettings", "HostForm", 1);
  }
  window.SwitchMode(what.mode);
  window.SetHostText(Cp932ToQString(value));
  window.StartRun();
}

}  // namespace vireo
