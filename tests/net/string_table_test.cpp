#include "net/string_table.h"

#include <gtest/gtest.h>

#include "net/cp932.h"

namespace vireo {
namespace {

TEST(StringTable, HoldsTheProgramsOwnTexts) {
  const std::pair<int32_t, const char*> cases[] = {
      {57344, "Vireo 2.0"},
      {4098, "ＩＰアドレスが不明か、無効です。"},
      {4099, "サブネットマスクが取得できませんでした。\n"
             "手動で設定してください。"},
      {4101, "ＩＰアドレスは、Ａクラス ～ Ｃクラスを指定してください。"},
      {9996, "ソケットのバージョンは、DLL内部バージョン2.2 が必要です。"},
      {9998, "エラーが発生しました。"},
      {9999, "メモリ不足です。"},
      {10013, "ソケットエラーです。    Code: WSAEACCES"},
      {10060, "ソケットエラーです。    Code: WSAETIMEDOUT"},
      {10108, "ソケットエラーです。    Code: WSASERVICE_NOT_FOUND"},
      {11004, "ソケットエラーです。    Code: WSANO_DATA"},
      {1024, "Ping"},
      {1029, "Port Scan"},
      {101, "バージョン情報 (&A)..."},
      {102, "ヘルプ目次 (&H)..."},
  };
  for (const auto& [id, text] : cases) {
    EXPECT_EQ(StringTableText(id), std::optional<std::string>(text)) << id;
  }
  const auto question = StringTableText(1030);
  ASSERT_TRUE(question);
  EXPECT_NE(question->find("\n\nこのまま継続しますか？"), std::string::npos);
}

TEST(StringTable, HasSixtyTwoWinsockTextsBehindATwentyNineBytePrefix) {
  int winsockTexts = 0;
  for (int32_t id = 10000; id <= 11999; ++id) {
    const auto text = StringTableText(id);
    if (!text) continue;
    ++winsockTexts;
    // The service search shows what follows the prefix's 29 cp932 bytes.
    const std::string cp932 = Utf8ToCp932(*text);
    EXPECT_EQ(cp932.substr(0, 29), Utf8ToCp932("ソケットエラーです。    Code:"));
    EXPECT_EQ(cp932.substr(29, 4), " WSA") << id;
  }
  EXPECT_EQ(winsockTexts, 62);
}

TEST(MessageTextForId, FallsBackToTheGenericErrorText) {
  EXPECT_EQ(MessageTextForId(10051), "ソケットエラーです。    Code: WSAENETUNREACH");
  for (int32_t id : {0, 1, 2, 1027, 10000, 10072, 11005, -1}) {
    EXPECT_FALSE(StringTableText(id)) << id;
    EXPECT_EQ(MessageTextForId(id), "エラーが発生しました。") << id;
  }
}

}  // namespace
}  // namespace vireo
