#pragma once

#include <QString>

#include <string_view>

#include "net/cp932.h"

// Rows are stored in code page 932; Qt shows Unicode.
namespace vireo {

inline QString Cp932ToQString(std::string_view cp932) {
  return QString::fromStdString(Cp932ToUtf8(cp932));
}

}  // namespace vireo
