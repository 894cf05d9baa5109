#pragma once

#include <functional>

namespace vireo {

// Opens the program's help at a context topic; the window that owns the help
// viewer supplies it.
using HelpRequest = std::function<void(int topic)>;

// Each settings dialog's topic is this base plus its layout number.
inline constexpr int kDialogHelpBase = 0x20000;

}  // namespace vireo
