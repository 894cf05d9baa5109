#include "settings/field_rules.h"

#include <algorithm>
#include <cctype>

#include "settings/ini_text.h"

namespace vireo {
namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

int ParseLeadingDecimal(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  std::size_t used = 0;
  return ReadLeadingDecimal(text, used);
}

bool ParseWholeDecimal(std::string_view text, int& value) {
  text = Trim(text);
  std::size_t used = 0;
  const int n = ReadLeadingDecimal(text, used);
  if (used == 0 || used != text.size()) return false;
  value = n;
  return true;
}

ClampResult ClampToRange(int number, int min, int max) {
  if (number < min) return {min, true};
  if (number > max) return {max, true};
  return {number, false};
}

int AccelStep(const std::vector<SpinAccel>& table, long long heldMs) {
  int step = 1;
  for (const SpinAccel& entry : table) {
    if (heldMs >= static_cast<long long>(entry.seconds) * 1000) step = entry.step;
  }
  return step;
}

const std::vector<SpinAccel>& DefaultSpinAccel() {
  static const std::vector<SpinAccel> table = {{0, 1}, {2, 5}, {5, 20}};
  return table;
}

int ParsePortText(std::string_view text) {
  return std::clamp(ParseLeadingDecimal(text), port_scan_settings::kLowestPort,
                    port_scan_settings::kHighestPort);
}

int ApplyPortSpan(int setPort, int otherPort) {
  if (otherPort > setPort + kMaxPortSpan) return setPort + kMaxPortSpan;
  if (otherPort < setPort - kMaxPortSpan) return setPort - kMaxPortSpan;
  return otherPort;
}

}  // namespace vireo
