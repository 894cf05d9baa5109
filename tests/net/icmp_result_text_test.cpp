#include "net/icmp_result_text.h"

#include <gtest/gtest.h>

#include "text/cp932.h"

namespace vireo {
namespace {

struct TextCase {
  int type;
  int code;
  const char* text;
};

const TextCase kTexts[] = {
    {3, 0, "ネットワーク到着不可"},
    {3, 1, "ホスト到着不可"},
    {3, 2, "プロトコル到着不可"},
    {3, 3, "ポート到着不可"},
    {3, 4, "フラグメント化許可要求"},
    {3, 5, "ソースルート失敗"},
    {3, 6, "宛先ネットワーク不明"},
    {3, 7, "宛先ホスト不明"},
    {3, 8, "発信元ホスト孤立"},
    {3, 9, "宛先ネットワーク管理的禁止"},
    {3, 10, "宛先ホスト管理的禁止"},
    {3, 11, "ＴＯＳにネットワーク到着不可"},
    {3, 12, "ＴＯＳにホスト到着不可"},
    {3, 13, "フィルタリングによる禁止"},
    {3, 14, "ホスト優先違反"},
    {3, 15, "優先切断"},
    {4, 0, "ソースクエンチ"},
    {4, 9, "ソースクエンチ"},
    {5, 0, "ネットワークへリダイレクト"},
    {5, 1, "ホストへリダイレクト"},
    {5, 2, "ＴＯＳ、ネットワークへリダイレクト"},
    {5, 3, "ＴＯＳ、ホストへリダイレクト"},
    {11, 0, "転送時間超過"},
    {11, 1, "アセンブリ時間超過"},
    {12, 0, "ＩＰヘッダに問題"},
    {12, 1, "オプション欠落"},
    // Unlisted types and codes have no text.
    {3, 16, ""},
    {3, -1, ""},
    {5, 4, ""},
    {11, 2, ""},
    {12, 2, ""},
    {0, 0, ""},
    {8, 0, ""},
    {13, 0, ""},
    {255, 0, ""},
    {-1, 0, ""},
};

TEST(IcmpResultText, GivesTheTextOfEachListedTypeAndCode) {
  for (const TextCase& c : kTexts) {
    EXPECT_EQ(IcmpResultText(c.type, c.code), c.text)
        << c.type << "/" << c.code;
  }
}

TEST(IcmpResultText, EveryTextConvertsToCp932AndBack) {
  for (const TextCase& c : kTexts) {
    const std::string cp932 = Utf8ToCp932(c.text);
    EXPECT_EQ(cp932.find('?'), std::string::npos) << c.text;
    EXPECT_EQ(Cp932ToUtf8(cp932), c.text);
  }
  // The letters of ＴＯＳ are full width: two bytes each.
  EXPECT_EQ(Utf8ToCp932("ＴＯＳ").size(), 6u);
}

}  // namespace
}  // namespace vireo
