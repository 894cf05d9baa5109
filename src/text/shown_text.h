#pragma once

#include <string>
#include <string_view>

// Names from the hosts and services files reach the outputs as they are; a
// reader's terminal or spreadsheet must not act on them.
namespace vireo {

// Control characters as "\x1b": C0 and DEL in either encoding, and in UTF-8
// also the C1 range (U+0080 to U+009F), which some terminals obey too. Code
// page 932 never uses those bytes inside a character, so the byte rule is
// safe there as well.
std::string EscapeControlsUtf8(std::string_view text);
std::string EscapeControlsCp932(std::string_view text);

// A CSV text field that a spreadsheet would take as a formula ("=", "+",
// "-", "@", a tab or a carriage return first) gets a leading apostrophe.
std::string InertCsvText(std::string text);

}  // namespace vireo
