#pragma once

#include <optional>
#include <string>
#include <string_view>

// Classic INI text as pure functions, so the file store only reads and writes.
namespace vireo {

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// The text with key set to value: replaced in place when present, appended
// to its section otherwise, and the section appended when missing.
std::string SetIniValue(std::string_view text, std::string_view section,
                        std::string_view key, std::string_view value);

// Optionally signed decimal number at the start; absent or empty yields the
// default, a value that does not begin with a number yields 0.
int ParseIniInt(const std::optional<std::string>& value, int defaultValue);

// The optionally signed decimal number at the very start of the text,
// saturated at the int limits; `used` counts the characters taken, 0 (and the
// result 0) when there is no digit.
int ReadLeadingDecimal(std::string_view text, std::size_t& used);

}  // namespace vireo
