#include "text/string_table.h"

#include <charconv>
#include <map>

namespace vireo {
namespace {

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    switch (text[++i]) {
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case '\\': out.push_back('\\'); break;
      default:  // unknown escape: keep it as written
        out.push_back('\\');
        out.push_back(text[i]);
    }
  }
  return out;
}

std::map<int32_t, std::string> LoadTable() {
  std::map<int32_t, std::string> table;
  std::string_view rest = StringTableSource();
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{}
                                         : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    int32_t id = 0;
    const auto [ptr, ec] =
        std::from_chars(line.data(), line.data() + tab, id);
    if (ec != std::errc{} || ptr != line.data() + tab) continue;
    table[id] = Unescape(line.substr(tab + 1));
  }
  return table;
}

const std::map<int32_t, std::string>& Table() {
  static const std::map<int32_t, std::string> table = LoadTable();
  return table;
}

}  // namespace

std::optional<std::string> StringTableText(int32_t id) {
  const auto& table = Table();
  const auto found = table.find(id);
  if (found == table.end()) return std::nullopt;
  return found->second;
}

std::string MessageTextForId(int32_t id) {
  if (auto text = StringTableText(id)) return *text;
  return StringTableText(kGenericErrorId).value_or("エラーが発生しました。");
}

std::string QuestionText(int32_t questionId, int32_t reasonId) {
  const std::string question = MessageTextForId(questionId);
  if (reasonId == 0) return question;
  return MessageTextForId(reasonId) + "\n" + question;
}

std::string ApplicationTitle() { return StringTableText(kApplicationTitleId).value_or("Vireo 2.0"); }

}  // namespace vireo
