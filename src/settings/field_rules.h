#pragma once

#include <string_view>
#include <vector>

#include "settings/setting_keys.h"

// The rules by which the settings dialogs read and correct numeric input,
// kept apart from the widgets so each can be checked on its own.
namespace vireo {

// Signed decimal number at the start of the text (after leading blanks);
// text without leading digits gives 0, an overflow the nearest int limit.
int ParseLeadingDecimal(std::string_view text);

// The whole text, blanks allowed around it, as a decimal number; false when
// anything else is in it. Decides whether typed text can become a position.
bool ParseWholeDecimal(std::string_view text, int& value);

struct ClampResult {
  int value;   // the number the field keeps
  bool beep;   // the input lay outside the range
};

ClampResult ClampToRange(int number, int min, int max);

// One row of a `SpinAccel` table: from `seconds` of holding an arrow on, each
// repeat moves by `step`.
struct SpinAccel {
  int seconds;
  int step;
};

// The step for an arrow held `heldMs` milliseconds; 1 for an empty table.
int AccelStep(const std::vector<SpinAccel>& table, long long heldMs);

// Stepping used where a field names no table of its own.
const std::vector<SpinAccel>& DefaultSpinAccel();

// Service-search ports: the spins hold port - 32767, so that the 16-bit
// positions -32766..32767 cover the ports 1..65534.
inline constexpr int kPortOffset = 32767;
// Two ports this far apart give a range the engine probes whole.
inline constexpr int kMaxPortSpan = port_scan_settings::kMostPortsPerRun - 1;

inline int PortToPosition(int port) { return port - kPortOffset; }
inline int PositionToPort(int position) { return position + kPortOffset; }

// Port typed into a port field: trimmed, read as decimal, held to 1..65534.
int ParsePortText(std::string_view text);

// The other port after `setPort` was set: moved to exactly 2999 away, on the
// side where it was, when it lay further away; unchanged otherwise.
int ApplyPortSpan(int setPort, int otherPort);

}  // namespace vireo
