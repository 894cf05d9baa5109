#include "settings/ini_text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>

namespace vireo {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

struct Line {
  std::string_view text;
  std::size_t begin;  // offset of the line in the file text
  std::size_t end;    // offset just past its line break
};

// A byte-order mark that an editor put at the start is no part of the first
// line; it stays in the file when a value is set.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t pos = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    std::string_view line = text.substr(pos, (nl == std::string_view::npos ? text.size() : nl) - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({line, pos, end});
    pos = end;
  }
  return lines;
}

std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.size() >= 2 && line.front() == '[') {
    const std::size_t close = line.find(']');
    if (close != std::string_view::npos) return Trim(line.substr(1, close - 1));
  }
  return std::nullopt;
}

// Key and value of a "key=value" line.
std::optional<std::pair<std::string_view, std::string_view>> KeyValue(std::string_view line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::make_pair(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
}

}  // namespace

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
  bool inSection = false;
  for (const Line& line : SplitLines(text)) {
    if (auto name = SectionName(line.text)) {
      inSection = EqualNoCase(*name, section);
      continue;
    }
    if (!inSection) continue;
    if (auto kv = KeyValue(line.text); kv && EqualNoCase(kv->first, key))
      return std::string(kv->second);
  }
  return std::nullopt;
}

std::string SetIniValue(std::string_view text, std::string_view section,
                        std::string_view key, std::string_view value) {
  const std::string entry = std::string(key) + "=" + std::string(value) + "\n";
  const std::vector<Line> lines = SplitLines(text);
  bool inSection = false;
  std::optional<std::size_t> insertAt;  // just past the section's last key line
  for (const Line& line : lines) {
    if (auto name = SectionName(line.text)) {
      if (inSection) break;
      inSection = EqualNoCase(*name, section);
      if (inSection) insertAt = line.end;
      continue;
    }
    if (!inSection) continue;
    if (auto kv = KeyValue(line.text)) {
      if (EqualNoCase(kv->first, key)) {
        return std::string(text.substr(0, line.begin)) + entry +
               std::string(text.substr(line.end));
      }
      insertAt = line.end;
    }
  }
  std::string result(text);
  if (insertAt) {
    std::string head = result.substr(0, *insertAt);
    if (!head.empty() && head.back() != '\n') head += '\n';
    return head + entry + result.substr(*insertAt);
  }
  if (!result.empty() && result.back() != '\n') result += '\n';
  return result + "[" + std::string(section) + "]\n" + entry;
}

int ParseIniInt(const std::optional<std::string>& value, int defaultValue) {
  if (!value || value->empty()) return defaultValue;
  std::size_t used = 0;
  return ReadLeadingDecimal(*value, used);
}

int ReadLeadingDecimal(std::string_view text, std::size_t& used) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t firstDigit = i;
  long long n = 0;
  const long long limit = static_cast<long long>(INT_MAX) + 1;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    n = std::min(n * 10 + (text[i++] - '0'), limit);
  }
  used = i == firstDigit ? 0 : i;
  if (used == 0) return 0;
  if (negative) n = -n;
  return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

}  // namespace vireo
