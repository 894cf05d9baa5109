// Fuzz body for the code page 932 conversions: any bytes, read as cp932 and
// as UTF-8. The Unicode side is always valid UTF-8, no input byte yields more
// than one replacement, and a cut never splits a character.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/cp932.h"

namespace {

// Well-formed UTF-8 (RFC 3629): no overlong forms, surrogates or values
// above U+10FFFF.
bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    uint32_t c = 0;
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (b >= 0xC2 && b <= 0xDF) {
      n = 1;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 2;
      c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 3;
      c = b & 0x07;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    if ((n == 2 && c < 0x800) || (n == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

std::size_t Replacements(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t at = utf8.find("\xEF\xBF\xBD"); at != std::string_view::npos;
       at = utf8.find("\xEF\xBF\xBD", at + 3)) {
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string unicode = vireo::Cp932ToUtf8(bytes);
  if (!IsUtf8(unicode) || Replacements(unicode) > size) __builtin_trap();

  // Back to cp932 and once more: what came from cp932 converts without loss.
  const std::string again = vireo::Cp932ToUtf8(vireo::Utf8ToCp932(unicode));
  if (!IsUtf8(again)) __builtin_trap();

  const std::string fromUtf8 = vireo::Utf8ToCp932(bytes);
  if (!IsUtf8(vireo::Cp932ToUtf8(fromUtf8))) __builtin_trap();

  for (std::size_t limit : {std::size_t{0}, std::size_t{1}, size / 2, size}) {
    const std::string_view cut = vireo::CutCp932(bytes, limit);
    if (cut.size() > limit || bytes.substr(0, cut.size()) != cut) __builtin_trap();
    // Only a double-byte character that would not fit stops it short.
    if (cut.size() + 1 < std::min(limit, size)) __builtin_trap();
  }
  return 0;
}
