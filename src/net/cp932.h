#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Row texts are code page 932 bytes because the row fields count bytes.
namespace vireo {

// UTF-8 to code page 932; characters without a cp932 form become '?'.
std::string Utf8ToCp932(std::string_view utf8);
// Code page 932 to UTF-8; bytes that are no cp932 character become U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);
// The longest prefix of at most maxBytes bytes that ends on a character
// boundary, so a double-byte character is never split.
std::string_view CutCp932(std::string_view cp932, std::size_t maxBytes);
// Whether byte b starts a double-byte cp932 character.
bool IsCp932LeadByte(unsigned char b);

}  // namespace vireo
