// Fuzz body for the INI text reader and writer: any file text. Reading never
// fails, and a value set under a section and key reads back as set.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/ini_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The value: the text's last line, as a store writes it (one line, and
  // without the blanks that reading trims).
  std::string_view value = text.substr(text.find_last_of("\r\n") + 1);
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);

  for (const char* section : {"PingSettings", "Input", "InterFace"}) {
    for (const char* key : {"TTL", "000", "NS Lookup"}) {
      const auto found = vireo::FindIniValue(text, section, key);
      vireo::ParseIniInt(found, 7);
      const std::string written = vireo::SetIniValue(text, section, key, value);
      const auto readBack = vireo::FindIniValue(written, section, key);
      if (!readBack || *readBack != value) __builtin_trap();
    }
  }
  std::size_t used = 0;
  vireo::ReadLeadingDecimal(text, used);
  if (used > text.size()) __builtin_trap();
  return 0;
}
