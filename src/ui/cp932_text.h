#pragma once

#include <QString>

#include <string_view>

#include "text/cp932.h"

// Rows are stored in code page 932; Qt shows Unicode.
namespace vireo {

inline QString Cp932ToQString(std::string_view cp932) {
  // Most texts (numbers, addresses, host names) are ASCII, which code page
  // 932 leaves as it is; they need no converter.
  for (const char c : cp932) {
    if (static_cast<unsigned char>(c) >= 0x80) return QString::fromStdString(Cp932ToUtf8(cp932));
  }
  return QString::fromLatin1(cp932.data(), static_cast<qsizetype>(cp932.size()));
}

}  // namespace vireo
