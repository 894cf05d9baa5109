#include "text/string_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "text/cp932.h"

namespace vireo {
namespace {

TEST(StringTable, IsCompiledInByteForByte) {
  std::ifstream file(VIREO_STRING_TABLE_FILE, std::ios::binary);
  ASSERT_TRUE(file) << VIREO_STRING_TABLE_FILE;
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 0u);
  EXPECT_EQ(StringTableSource().size(), bytes.size());
  EXPECT_TRUE(StringTableSource() == bytes);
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

// Every message a run can end with and the window's own texts, word for word.
TEST(StringTable, HoldsEveryTextExactly) {
  const std::pair<int32_t, const char*> own[] = {
      {57344, "Vireo 2.0"},
      {1024, "Ping"},
      {1029, "Port Scan"},
      {101, "バージョン情報 (&A)..."},
      {102, "ヘルプ目次 (&H)..."},
      {1030, "指定されたホストの確認が出来ませんでした。誤ったアドレスの可能性もあります。\n"
             "このままテストを行うと、誤ったテスト結果になってしまう可能性があります。"
             "接続テストを行ってみてください。\n\nこのまま継続しますか？"},
      {4098, "ＩＰアドレスが不明か、無効です。"},
      {4099, "サブネットマスクが取得できませんでした。\n手動で設定してください。"},
      {4100, "ホストアドレス空間が大き過ぎます。"},
      {4101, "ＩＰアドレスは、Ａクラス ～ Ｃクラスを指定してください。"},
      {4102, "サブネットマスクが、ＩＰアドレスクラスに対応していません。"},
      {4104, "IPv6 のアドレス範囲が大き過ぎます。\nプレフィックス長は /120 ～ /128 を指定してください。"},
      {4105, "IPv6 アドレスには、検索する範囲をプレフィックス長で付けてください。\n"
             "例： 2001:db8::/120 （/120 ～ /128）"},
      {4106, "全ノードアドレスへの探索には、インターフェースを指定してください。\n"
             "「インターフェース」で選ぶか、ff02::1%eth0 のように入力してください。"},
      {9995, "ファイル処理でエラーが発生しました。"},
      {9996, "ソケットのバージョンは、DLL内部バージョン2.2 が必要です。"},
      {9997, "スレッドの起動がエラーになりました。"},
      {9998, "エラーが発生しました。"},
      {9999, "メモリ不足です。"},
  };
  for (const auto& [id, text] : own) {
    EXPECT_EQ(StringTableText(id), std::optional<std::string>(text)) << id;
  }

  const std::pair<int32_t, const char*> winsock[] = {
      {10004, "WSAEINTR"}, {10009, "WSAEBADF"}, {10013, "WSAEACCES"},
      {10014, "WSAEFAULT"}, {10022, "WSAEINVAL"}, {10024, "WSAEMFILE"},
      {10035, "WSAEWOULDBLOCK"}, {10036, "WSAEINPROGRESS"}, {10037, "WSAEALREADY"},
      {10038, "WSAENOTSOCK"}, {10039, "WSAEDESTADDRREQ"}, {10040, "WSAEMSGSIZE"},
      {10041, "WSAEPROTOTYPE"}, {10042, "WSAENOPROTOOPT"}, {10043, "WSAEPROTONOSUPPORT"},
      {10044, "WSAESOCKTNOSUPPORT"}, {10045, "WSAEOPNOTSUPP"}, {10046, "WSAEPFNOSUPPORT"},
      {10047, "WSAEAFNOSUPPORT"}, {10048, "WSAEADDRINUSE"}, {10049, "WSAEADDRNOTAVAIL"},
      {10050, "WSAENETDOWN"}, {10051, "WSAENETUNREACH"}, {10052, "WSAENETRESET"},
      {10053, "WSAECONNABORTED"}, {10054, "WSAECONNRESET"}, {10055, "WSAENOBUFS"},
      {10056, "WSAEISCONN"}, {10057, "WSAENOTCONN"}, {10058, "WSAESHUTDOWN"},
      {10059, "WSAETOOMANYREFS"}, {10060, "WSAETIMEDOUT"}, {10061, "WSAECONNREFUSED"},
      {10062, "WSAELOOP"}, {10063, "WSAENAMETOOLONG"}, {10064, "WSAEHOSTDOWN"},
      {10065, "WSAEHOSTUNREACH"}, {10066, "WSAENOTEMPTY"}, {10067, "WSAEPROCLIM"},
      {10068, "WSAEUSERS"}, {10069, "WSAEDQUOT"}, {10070, "WSAESTALE"},
      {10071, "WSAEREMOTE"}, {10091, "WSASYSNOTREADY"}, {10092, "WSAVERNOTSUPPORTED"},
      {10093, "WSANOTINITIALISED"}, {10101, "WSAEDISCON"}, {10102, "WSAENOMORE"},
      {10103, "WSAECANCELLED"}, {10104, "WSAEINVALIDPROCTABLE"}, {10105, "WSAEINVALIDPROVIDER"},
      {10106, "WSAEPROVIDERFAILEDINIT"}, {10107, "WSASYSCALLFAILURE"},
      {10108, "WSASERVICE_NOT_FOUND"}, {10109, "WSATYPE_NOT_FOUND"}, {10110, "WSA_E_NO_MORE"},
      {10111, "WSA_E_CANCELLED"}, {10112, "WSAEREFUSED"}, {11001, "WSAHOST_NOT_FOUND"},
      {11002, "WSATRY_AGAIN"}, {11003, "WSANO_RECOVERY"}, {11004, "WSANO_DATA"},
  };
  ASSERT_EQ(std::size(winsock), 62u);
  for (const auto& [code, name] : winsock) {
    const std::string text = std::string("ソケットエラーです。    Code: ") + name;
    EXPECT_EQ(StringTableText(code), std::optional<std::string>(text)) << code;
    EXPECT_EQ(MessageTextForId(code), text) << code;
  }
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
