#include <gtest/gtest.h>

#include "list_fixtures.h"
#include "ui/row_menu.h"

namespace vireo::testing {
namespace {

using Items = std::vector<PopupItem>;
using Texts = std::vector<std::string>;

const PopupItem kSeparator = PopupItem::Separator();
const PopupItem kCancel{"キャンセル", 0};

TEST(RowMenuTest, ConnectionTestRowOffersTheOtherModesInOrder) {
  const RowMenuTarget target = MenuTargetFromRow("192.168.  1. 10", "host.example.org");
  EXPECT_EQ(BuildRowMenu(kConnectionTest, false, target),
            (Items{{"ホスト検索 - [ 192.168.1.10 ]", kCommandHostSearch},
                   {"ルート調査 - [ 192.168.1.10 ]", kCommandRouteTrace},
                   {"ネーム参照 - [ 192.168.1.10 ]", kCommandLookupAddress},
                   {"ネーム参照 - [ host.example.org ]", kCommandLookupName},
                   {"サービス検索 - [ 192.168.1.10 ]", kCommandServiceSearch},
                   kSeparator,
                   kCancel}));
}

TEST(RowMenuTest, EachModeLeavesItsOwnItemOut) {
  const RowMenuTarget target = MenuTargetFromRow("  1.  2.  3.  4", "h");
  EXPECT_EQ(BuildRowMenu(kRouteTrace, false, target),
            (Items{{"接続テスト - [ 1.2.3.4 ]", kCommandConnectionTest},
                   {"ホスト検索 - [ 1.2.3.4 ]", kCommandHostSearch},
                   {"ネーム参照 - [ 1.2.3.4 ]", kCommandLookupAddress},
                   {"ネーム参照 - [ h ]", kCommandLookupName},
                   {"サービス検索 - [ 1.2.3.4 ]", kCommandServiceSearch},
                   kSeparator,
                   kCancel}));
  // Name lookup offers no lookup at all, neither by address nor by name.
  EXPECT_EQ(BuildRowMenu(kNameLookup, false, target),
            (Items{{"接続テスト - [ 1.2.3.4 ]", kCommandConnectionTest},
                   {"ホスト検索 - [ 1.2.3.4 ]", kCommandHostSearch},
                   {"ルート調査 - [ 1.2.3.4 ]", kCommandRouteTrace},
                   {"サービス検索 - [ 1.2.3.4 ]", kCommandServiceSearch},
                   kSeparator,
                   kCancel}));
}

TEST(RowMenuTest, NoMenuInServiceSearchWhileRunningOrWithoutUsableValues) {
  const RowMenuTarget good = MenuTargetFromRow("192.168.  1. 10", "host");
  EXPECT_TRUE(BuildRowMenu(kServiceSearch, false, good).empty());
  EXPECT_TRUE(BuildRowMenu(kConnectionTest, true, good).empty());
  const std::string unknown = Cp("＜不明＞");
  EXPECT_TRUE(BuildRowMenu(kConnectionTest, false, MenuTargetFromRow(unknown, unknown)).empty());
  EXPECT_TRUE(BuildRowMenu(kConnectionTest, false, MenuTargetFromRow("", "")).empty());
  EXPECT_TRUE(BuildRowMenu(kNameLookup, false, MenuTargetFromRow(unknown, "host")).empty());
}

TEST(RowMenuTest, UnknownAddressLeavesOnlyTheNameLookup) {
  EXPECT_EQ(BuildRowMenu(kHostSearch, false, MenuTargetFromRow(Cp("＜不明＞"), "host")),
            (Items{{"ネーム参照 - [ host ]", kCommandLookupName}, kSeparator, kCancel}));
  EXPECT_EQ(BuildRowMenu(kHostSearch, false, MenuTargetFromRow(" 10.  0.  0.  1", Cp("＜不明＞"))).size(), 6u);
}

TEST(RowMenuTest, AHostOnTheLinkOffersItsHardwareAddressToCopy) {
  const RowMenuTarget target = MenuTargetFromRow("192.168.  1. 10", "", "00:d0:ef:00:00:10");
  EXPECT_EQ(BuildRowMenu(kHostSearch, false, target),
            (Items{{"接続テスト - [ 192.168.1.10 ]", kCommandConnectionTest},
                   {"ルート調査 - [ 192.168.1.10 ]", kCommandRouteTrace},
                   {"ネーム参照 - [ 192.168.1.10 ]", kCommandLookupAddress},
                   {"サービス検索 - [ 192.168.1.10 ]", kCommandServiceSearch},
                   {"MACアドレスをコピー - [ 00:d0:ef:00:00:10 ]", kCommandCopyHardwareAddress},
                   kSeparator,
                   kCancel}));
}

TEST(RowMenuTest, AddressUnpaddingOnlyForTheFifteenCharacterForm) {
  EXPECT_EQ(MenuTargetFromRow(" 10.  0.  0.  1", "").address, "10.0.0.1");
  EXPECT_EQ(MenuTargetFromRow("10. 0. 0. 1", "").address, "10. 0. 0. 1");
}

TEST(RowMenuTest, LongNamesAreShortenedToThirtyTwoBytesForDisplayOnly) {
  const std::string forty = "abcdefghij0123456789abcdefghij0123456789";
  const RowMenuTarget target = MenuTargetFromRow("", forty);
  EXPECT_EQ(target.name, forty.substr(0, 32) + ".....");
  EXPECT_EQ(target.hostName, forty);
  EXPECT_EQ(MenuTargetFromRow("", forty.substr(0, 32)).name, forty.substr(0, 32));
  // A double-byte character across the 32nd byte is left out whole.
  const std::string japanese = Cp("aあいうえおかきくけこさしすせそたち");
  EXPECT_EQ(MenuTargetFromRow("", japanese).name, Cp("aあいうえおかきくけこさしすせそ") + ".....");
}

class RowCommandTest : public ::testing::Test {
 protected:
  FakeMainWindow window;
  const RowMenuTarget target = MenuTargetFromRow("192.168.  1. 10", "host.example");
};

TEST_F(RowCommandTest, HostSearchWritesTheHostNameFormBeforeSwitching) {
  window.Settings().WriteInt("MltPingSettings", "HostForm", 0);
  ExecuteRowCommand(kCommandHostSearch, target, window);
  EXPECT_EQ(window.calls, (Texts{"SwitchMode 1005 HostForm=1", "SetHostText 192.168.1.10", "StartRun"}));
  EXPECT_EQ(window.Settings().ReadInt("MltPingSettings", "HostForm", -1), 1);
}

TEST_F(RowCommandTest, EachCommandStartsItsModeOnItsValue) {
  const struct {
    int command;
    ToolMode from;
    Texts calls;
  } cases[] = {
      {kCommandConnectionTest, kRouteTrace, {"SwitchMode 1004 HostForm=-1", "SetHostText 192.168.1.10", "StartRun"}},
      {kCommandRouteTrace, kConnectionTest, {"SwitchMode 1006 HostForm=-1", "SetHostText 192.168.1.10", "StartRun"}},
      {kCommandLookupAddress, kConnectionTest, {"SwitchMode 1007 HostForm=-1", "SetHostText 192.168.1.10", "StartRun"}},
      {kCommandLookupName, kRouteTrace, {"SwitchMode 1007 HostForm=-1", "SetHostText host.example", "StartRun"}},
      {kCommandServiceSearch, kNameLookup, {"SwitchMode 1008 HostForm=-1", "SetHostText 192.168.1.10", "StartRun"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    window.calls.clear();
    window.mode = c.from;
    ExecuteRowCommand(c.command, target, window);
    EXPECT_EQ(window.calls, c.calls);
  }
}

TEST_F(RowCommandTest, ChoosingTheShortenedNameLooksUpTheWholeName) {
  const std::string forty = "abcdefghij0123456789abcdefghij0123456789";
  ExecuteRowCommand(kCommandLookupName, MenuTargetFromRow("", forty), window);
  EXPECT_EQ(window.calls, (Texts{"SwitchMode 1007 HostForm=-1", "SetHostText " + forty, "StartRun"}));
}

TEST_F(RowCommandTest, RefusedWhileRunningInItsOwnModeOrWithoutAValue) {
  window.running = true;
  ExecuteRowCommand(kCommandRouteTrace, target, window);
  window.running = false;
  window.mode = kNameLookup;
  ExecuteRowCommand(kCommandLookupName, target, window);
  window.mode = kConnectionTest;
  ExecuteRowCommand(kCommandConnectionTest, target, window);
  ExecuteRowCommand(kCommandRouteTrace, MenuTargetFromRow(Cp("＜不明＞"), ""), window);
  ExecuteRowCommand(kCommandLookupName, MenuTargetFromRow(target.address, ""), window);
  ExecuteRowCommand(12345, target, window);
  EXPECT_TRUE(window.calls.empty());
  EXPECT_EQ(window.Settings().ReadInt("MltPingSettings", "HostForm", -1), -1);
}

}  // namespace
}  // namespace vireo::testing
