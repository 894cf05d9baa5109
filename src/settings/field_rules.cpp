#include "settings/field_rules.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace vireo {
namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Reads sign and digits from the start of `s`; `used` counts the characters
// taken, 0 when there was no digit.
int ReadDecimal(std::string_view s, std::size_t& used) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t firstDigit = i;
  long long n = 0;
  const long long limit = static_cast<long long>(INT_MAX) + 1;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    n = std::min(n * 10 + (s[i++] - '0'), limit);
  }
  used = i == firstDigit ? 0 : i;
  if (used == 0) return 0;
  if (negative) n = -n;
  return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

}  // namespace

int ParseLeadingDecimal(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  std::size_t used = 0;
  return ReadDecimal(text, used);
}

bool ParseWholeDecimal(std::string_view text, int& value) {
  text = Trim(text);
  std::size_t used = 0;
  const int n = ReadDecimal(text, used);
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
  return std::clamp(ParseLeadingDecimal(Trim(text)), kMinPort, kMaxPort);
}

int ApplyPortSpan(int setPort, int otherPort) {
  if (otherPort > setPort + kMaxPortSpan) return setPort + kMaxPortSpan;
  if (otherPort < setPort - kMaxPortSpan) return setPort - kMaxPortSpan;
  return otherPort;
}

}  // namespace vireo
