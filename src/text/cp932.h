#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Row texts are code page 932 bytes because the row fields count bytes.
namespace vireo {

// UTF-8 to code page 932; characters without a cp932 form become '?'.
std::string Utf8ToCp932(std::string_view utf8);
// Code page 932 to UTF-8; a byte that starts no cp932 character, or a pair
// without one, becomes one U+FFFD, and what follows converts as usual.
std::string Cp932ToUtf8(std::string_view cp932);
// The longest prefix of at most maxBytes bytes that ends on a character
// boundary, so a double-byte character is never split.
std::string_view CutCp932(std::string_view cp932, std::size_t maxBytes);
// Whether byte b starts a double-byte cp932 character.
bool IsCp932LeadByte(unsigned char b);
// Whether byte b can be the second byte of a double-byte cp932 character.
bool IsCp932TrailByte(unsigned char b);

}  // namespace vireo
