#include "text/shown_text.h"

#include <cstdio>

namespace vireo {
namespace {

bool ControlByte(unsigned char c) { return c < 0x20 || c == 0x7f; }

void AppendEscaped(std::string& out, unsigned char c) {
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
  out += escaped;
}

}  // namespace

std::string EscapeControlsCp932(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (ControlByte(static_cast<unsigned char>(c))) {
      AppendEscaped(out, static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out;
}

std::string EscapeControlsUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (ControlByte(c)) {
      AppendEscaped(out, c);
    } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      AppendEscaped(out, static_cast<unsigned char>(text[++i]));  // the code point, as in Latin-1
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string InertCsvText(std::string text) {
  if (!text.empty()) {
    switch (text.front()) {
      case '=':
      case '+':
      case '-':
      case '@':
      case '\t':
      case '\r':
        text.insert(text.begin(), '\'');
        break;
      default:
        break;
    }
  }
  return text;
}

}  // namespace vireo
