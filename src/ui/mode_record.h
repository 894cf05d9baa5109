#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "net/probe_layer.h"
#include "settings/setting_keys.h"
#include "ui/log_layout.h"
#include "ui/main_tool_factory.h"
#include "ui/main_window_statistics.h"
#include "ui/result_columns.h"
#include "workers/tool_mode.h"

// Everything that makes one mode look and act as it does, in one record per
// mode: the window, its list, the log, the exports and the report mode read
// it rather than asking which mode is current. Widget-free, so the report
// mode reads the same record.
namespace vireo {

// The row menu's commands: another mode started on a row's address or name.
enum RowCommand : int {
  kCommandConnectionTest = 32740,
  kCommandHostSearch = 32741,
  kCommandRouteTrace = 32742,
  kCommandLookupAddress = 32743,
  kCommandLookupName = 32744,
  kCommandServiceSearch = 32800,
  kCommandCopyHardwareAddress = 32801,  // the row's hardware address onto the clipboard
};

// How an export field is read from a row.
enum class FieldKind {
  kNumber,         // the column's leading decimal number
  kAddress,        // the column's address without the padding blanks
  kText,           // the column's text; empty and "＜不明＞" are null
  kRoundTrip,      // the row's round trip in microseconds
  kProtocol,       // "ICMP" or "UDP" from the end of the column's status
  kStatus,         // the column's status without that protocol
  kOutcome,        // the row's state in a word a script can test
  kProbed,         // the address the row's probe went to; null when the row has none
  kHardwareAddress,  // the column's hardware address, lower-case with colons
  kMaker,          // the registry's maker of the column's hardware address
};

struct ExportField {
  std::string_view name;
  FieldKind kind;
  int column = 0;  // unused by kRoundTrip and kOutcome
};

// The summary line's figures from the rows as the list shows them.
using SummaryText = QString (*)(const ShownRows& rows, int probeTotal);
// A new tool thread; throws std::bad_alloc when memory ran out.
using ToolMaker = CToolThread* (*)(const SettingsStore& settings, const ToolParameters& parameters);

struct ModeButtonLook {
  int x, width;        // place in the template's dialog units
  int tooltipId;       // string table entry of its tooltip
  int normalBitmap;    // resource numbers of its two faces
  int selectedBitmap;
  const char* picture;  // the picture's name, in the face's file name too
};

struct ModeRecord {
  ToolMode mode;
  QString caption;             // the button's name, the window title's, the row menu's
  std::string_view reportName;  // `--report NAME` and the exports' "mode"
  ModeButtonLook button;
  QString helpFile;            // its page of the help set
  QStringList helpKeywords;

  // Inputs.
  bool interfaceInput;  // runs go out through the chosen interface
  bool maskInput;       // the mask list, the network-address form and ADDRESS/PREFIX
  // The keys of its section, which its settings dialog edits; empty: no dialog.
  std::span<const SettingKey> settings;
  // Its "AddressFamily" key among them; null: a name stands for both families.
  const SettingKey* addressFamily = nullptr;

  // The result list.
  std::vector<ListColumn> columns;  // as many as the row texts it shows
  bool sorted;    // rows sorted by number at the end; its first column sorts
  bool rowMenu;   // a click on a row offers the other modes (with the list's cursor)
  RowCommand byAddress;            // its row-menu item on a row's address
  std::optional<RowCommand> byName;  // and on a row's host name

  // Log, summary and exports.
  LogLayout log;
  SummaryText summary;  // null: no summary line
  bool pingFigures;     // loss and jitter beside the summary and in the exports
  std::vector<ExportField> exportFields;

  // The probe sockets a run opens by the settings; none for a name lookup.
  std::optional<ProbeUse> (*probes)(const SettingsStore& settings);
  bool runsWithoutProbes;  // its work goes on, as anyone, when they do not open
  std::vector<std::string_view> reportOptions;  // report-mode options for it alone
  ToolMaker makeTool;
};

// A button face's file name without its extension: "bitmap141-mode-route-trace".
QString ModeImageName(const ModeButtonLook& button, bool selected);

// The records in the order of the mode buttons.
std::span<const ModeRecord> ModeRecords();
// Null for a value that is no mode.
const ModeRecord* FindModeRecord(ToolMode mode);
// The record of a valid mode.
const ModeRecord& RecordOf(ToolMode mode);

}  // namespace vireo
