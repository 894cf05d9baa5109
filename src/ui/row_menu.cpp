#include "ui/row_menu.h"

#include "net/ipv4_address.h"
#include "text/cp932.h"
#include "ui/cp932_text.h"
#include "ui/main_window_actions.h"
#include "workers/result_row.h"

namespace vireo {
namespace {

const std::string& UnknownValue() {
  static const std::string unknown = Utf8ToCp932(kUnknownName);
  return unknown;
}

bool Usable(const std::string& value) { return !value.empty() && value != UnknownValue(); }

QString ItemText(const ModeRecord& record, const std::string& value) {
  return record.caption + " - [ " + Cp932ToQString(value) + " ]";
}

}  // namespace

QString ModeCaption(ToolMode mode) {
  const ModeRecord* record = FindModeRecord(mode);
  return record != nullptr ? record->caption : QString();
}

RowMenuTarget MenuTargetFromRow(std::string_view column1, std::string_view column2,
                                std::string_view hardwareAddress) {
  RowMenuTarget target;
  target.hardwareAddress = std::string(hardwareAddress);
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
  if (running || !RecordOf(mode).rowMenu) return items;
  // Every other mode on the address, in the buttons' order; the name lookup
  // also on the host name.
  for (const ModeRecord& other : ModeRecords()) {
    if (other.mode == mode) continue;
    if (Usable(target.address)) items.push_back({ItemText(other, target.address), other.byAddress});
    if (other.byName && Usable(target.name)) {
      items.push_back({ItemText(other, target.name), *other.byName});
    }
  }
  if (!target.hardwareAddress.empty()) {
    items.push_back({QStringLiteral("MACアドレスをコピー - [ ") + Cp932ToQString(target.hardwareAddress) +
                         QStringLiteral(" ]"),
                     kCommandCopyHardwareAddress});
  }
  if (items.empty()) return items;
  items.push_back(PopupItem::Separator());
  items.push_back({QStringLiteral("キャンセル"), 0});
  return items;
}

void ExecuteRowCommand(int command, const RowMenuTarget& target, MainWindowActions& window) {
  for (const ModeRecord& record : ModeRecords()) {
    const bool byName = record.byName == command;
    if (record.byAddress != command && !byName) continue;
    const std::string& value = byName ? target.hostName : target.address;
    if (window.RunActive() || window.CurrentMode() == record.mode || !Usable(value)) return;
    if (record.maskInput) {
      // The row holds a host name or address, not a network address.
      window.Settings().WriteInt("MltPingSettings", "HostForm", 1);
    }
    window.SwitchMode(record.mode);
    window.SetHostText(Cp932ToQString(value));
    window.StartRun();
    return;
  }
}

}  // namespace vireo
