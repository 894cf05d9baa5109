#include "log_table.h"

#include <iconv.h>

#include <stdexcept>

namespace e2e {
namespace {

struct Layout {
  std::vector<int> widths;          // every column but the last, in bytes
  std::vector<std::string> words;   // the header's column titles
};

Layout LayoutOf(Mode mode) {
  switch (mode) {
    case Mode::ConnectionTest:
      return {{7, 20, 32, 10, 8}, {"  Num", "IP Address", "HostName", "   Time", "TTL", "State"}};
    case Mode::HostSearch:
      return {{7, 20, 32, 10, 8}, {" Host", "IP Address", "HostName", "   Time", "TTL", "State"}};
    case Mode::RouteTrace:
      return {{7, 20, 32, 10}, {"  Hop", "IP Address", "HostName", "   Time", "State"}};
    case Mode::NameLookup:
      return {{20}, {"IP Address List", "HostName Aliases"}};
    case Mode::ServiceSearch:
      return {{7, 20, 48}, {"Port ", "ServiceName", "Description", "State"}};
  }
  throw std::logic_error("unknown mode");
}

std::string HeaderOf(const Layout& layout) {
  std::string header;
  for (size_t i = 0; i < layout.widths.size(); ++i) {
    header += layout.words[i] + std::string(layout.widths[i] - layout.words[i].size(), ' ');
  }
  return header + layout.words.back();
}

std::string Convert(const std::string& text, const char* to, const char* from) {
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  std::string out(text.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t done = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(converter);
  if (done == static_cast<size_t>(-1)) throw std::runtime_error("not convertible: " + text);
  out.resize(out.size() - outLeft);
  return out;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

LogTable ParseLog(Mode mode, const std::string& utf8Text) {
  Layout layout = LayoutOf(mode);
  LogTable table;
  table.text = utf8Text;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < utf8Text.size()) {
    const size_t end = utf8Text.find("\r\n", start);
    if (end == std::string::npos) throw std::runtime_error("a line without CR LF in:\n" + utf8Text);
    lines.push_back(utf8Text.substr(start, end - start));
    start = end + 2;
  }
  if (lines.size() < 2 || !lines[1].empty()) throw std::runtime_error("no header and empty line:\n" + utf8Text);
  table.header = lines[0];
  // Hosts on the link add their hardware address and maker after the state.
  if (mode == Mode::HostSearch && table.header.find("MAC Address") != std::string::npos) {
    layout.widths.insert(layout.widths.end(), {36, 20});
    layout.words.insert(layout.words.end(), {"MAC Address", "Vendor"});
  }
  // A run with an IPv6 address longer than an IPv4 one widens the address field.
  const size_t usual = HeaderOf(layout).size();
  if (mode != Mode::ServiceSearch && table.header.size() > usual) {
    layout.widths[mode == Mode::NameLookup ? 0 : 1] += static_cast<int>(table.header.size() - usual);
  }
  if (table.header != HeaderOf(layout)) throw std::runtime_error("header of another mode:\n" + utf8Text);

  for (size_t i = 2; i < lines.size(); ++i) {
    const std::string bytes = Convert(lines[i], "CP932", "UTF-8");
    std::vector<std::string> cells;
    size_t at = 0;
    for (int width : layout.widths) {
      cells.push_back(at < bytes.size() ? bytes.substr(at, width) : "");
      at += width;
    }
    cells.push_back(at < bytes.size() ? bytes.substr(at) : "");
    for (std::string& cell : cells) cell = Trimmed(Convert(cell, "UTF-8", "CP932"));
    table.rows.push_back(cells);
  }
  return table;
}

std::string Unpadded(const std::string& paddedAddress) {
  std::string out;
  for (char c : paddedAddress) {
    if (c != ' ') out += c;
  }
  return out;
}

}  // namespace e2e
