#include "text/cp932.h"

#include <gtest/gtest.h>

#include <utility>

namespace vireo {
namespace {

TEST(Cp932, ConvertsJapaneseBothWays) {
  const std::string text = "ホスト到着不可 ABC ｶﾅ";
  const std::string cp932 = Utf8ToCp932(text);
  EXPECT_EQ(cp932.substr(0, 4), "\x83\x7A\x83\x58");  // ホス
  EXPECT_EQ(cp932.size(), 7 * 2 + 5 + 2);             // ｶﾅ are one byte each
  EXPECT_EQ(Cp932ToUtf8(cp932), text);
}

TEST(Cp932, ReplacesWhatHasNoForm) {
  // One '?' per character, whatever its UTF-8 length, and the text after it
  // stays in step.
  const std::pair<const char*, const char*> cases[] = {
      {"a\xC3\xA9z", "a?z"},                      // é, two bytes
      {"a\xED\x95\x9Cz", "a?z"},                 // 한, a Hangul syllable: three bytes
      {"a\xF0\x9F\x98\x80z", "a?z"},             // an emoji: four bytes
      {"\xED\x95\x9C\xEA\xB8\x80\xE3\x83\x9B", "??\x83\x7A"},  // 한글ホ
  };
  for (const auto& [utf8, cp932] : cases) {
    EXPECT_EQ(Utf8ToCp932(utf8), cp932) << utf8;
  }
  EXPECT_EQ(Cp932ToUtf8("a\x80z"), "a\xEF\xBF\xBDz");
}

TEST(Cp932, EveryCharacterAfterABadByteIsKept) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    std::string cp932;
    std::string utf8;
  } cases[] = {
      {"A\x81 BC", "A" + r + " BC"},             // lead byte before a byte that cannot trail
      {"\x82\xA0\x81\x7Fxy", "あ" + r + "\x7Fxy"},  // ... before DEL
      {"\x81\n\x82\xA0", r + "\nあ"},           // ... before a line break
      {"A\xFF\xA0" "BC", "A" + r + r + "BC"},     // bytes that start nothing
      {"A\x85\x40" "BC", "A" + r + "BC"},         // a well-formed pair without a character
      {"AB\x81", "AB" + r},                       // cut off at the end
  };
  for (const auto& c : cases) EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;

  // The same for UTF-8 that is broken: a lead byte without its continuation.
  EXPECT_EQ(Utf8ToCp932("\xE3" "AB\xF0\x9F" "C"), "?AB?C");
}

TEST(CutCp932, CutsOnlyAtCharacterBoundaries) {
  const std::string text = Utf8ToCp932("aホスト");  // 1 + 3 * 2 bytes
  const std::pair<std::size_t, std::size_t> cases[] = {
      {0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {6, 5}, {7, 7}, {80, 7},
  };
  for (const auto& [maxBytes, kept] : cases) {
    EXPECT_EQ(CutCp932(text, maxBytes).size(), kept) << maxBytes;
  }
  // Half-width katakana are single bytes, not lead bytes.
  EXPECT_EQ(CutCp932(Utf8ToCp932("ｶﾅｶ"), 2).size(), 2u);
  // A lone lead byte at the end of a text is dropped, never half-kept.
  EXPECT_EQ(CutCp932(std::string("ab\x83", 3), 10), "ab");
}

}  // namespace
}  // namespace vireo
