#include "text/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace vireo {
namespace {

// Converts with iconv, replacing what cannot be converted and going on.
std::string Convert(const char* to, const char* from, std::string_view input,
                    std::string_view replacement, std::size_t badInputWidth) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(input);
  std::string out;
  std::vector<char> buffer(input.size() * 4 + 16);
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer.data(), buffer.size() - outLeft);
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: one replacement for one unusable input character.
    // A byte that cannot continue the character starts the next one.
    out.append(replacement);
    const std::string_view rest(in, inLeft);
    std::size_t skip = 1;
    if (badInputWidth == 0) {  // UTF-8 input: the lead and its continuation bytes
      const auto lead = static_cast<unsigned char>(rest[0]);
      const std::size_t width = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      while (skip < width && skip < rest.size() &&
             (static_cast<unsigned char>(rest[skip]) & 0xC0) == 0x80) {
        ++skip;
      }
    } else if (rest.size() >= 2 && IsCp932LeadByte(static_cast<unsigned char>(rest[0])) &&
               IsCp932TrailByte(static_cast<unsigned char>(rest[1]))) {
      skip = 2;  // a well-formed pair without a character
    }
    in += skip;
    inLeft -= skip;
  }
  iconv_close(cd);
  return out;
}

}  // namespace

bool IsCp932LeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsCp932TrailByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

std::string Utf8ToCp932(std::string_view utf8) {
  return Convert("CP932", "UTF-8", utf8, "?", 0);
}

std::string Cp932ToUtf8(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", 1);
}

std::string_view CutCp932(std::string_view cp932, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < cp932.size()) {
    const std::size_t width =
        IsCp932LeadByte(static_cast<unsigned char>(cp932[end])) ? 2 : 1;
    if (end + width > maxBytes || end + width > cp932.size()) break;
    end += width;
  }
  return cp932.substr(0, end);
}

}  // namespace vireo
