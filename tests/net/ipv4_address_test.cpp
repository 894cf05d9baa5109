#include "net/ipv4_address.h"

#include <gtest/gtest.h>

#include "tests/net/hex_bytes.h"

namespace vireo {
namespace {

using testing::Address;

TEST(AddressClass, FollowsTheLeadingBitsOfTheFirstOctet) {
  const std::pair<uint32_t, int> cases[] = {
      {Address(0, 0, 0, 0), 0},        {Address(10, 0, 0, 1), 0},
      {Address(127, 0, 0, 1), 0},      {Address(128, 0, 0, 1), 1},
      {Address(191, 255, 0, 1), 1},    {Address(192, 168, 1, 5), 2},
      {Address(223, 1, 1, 1), 2},      {Address(224, 0, 0, 1), 3},
      {Address(239, 255, 255, 255), 3}, {Address(240, 0, 0, 1), 4},
      {Address(247, 0, 0, 1), 4},      {Address(248, 0, 0, 1), 5},
      {Address(255, 255, 255, 255), 5},
  };
  for (const auto& [address, expected] : cases) {
    EXPECT_EQ(AddressClass(address), expected) << FormatDottedAddress(address);
  }
}

TEST(FormatPaddedAddress, RightAlignsEachOctetInThreeColumns) {
  EXPECT_EQ(FormatPaddedAddress(Address(192, 168, 1, 5)), "192.168.  1.  5");
  EXPECT_EQ(FormatPaddedAddress(Address(10, 0, 0, 1)), " 10.  0.  0.  1");
  EXPECT_EQ(FormatPaddedAddress(Address(255, 255, 255, 255)),
            "255.255.255.255");
  EXPECT_EQ(FormatPaddedAddress(0), "  0.  0.  0.  0");
}

TEST(FormatPaddedAddress, TextOrderIsAddressOrder) {
  const uint32_t ascending[] = {Address(1, 2, 3, 4), Address(9, 0, 0, 0),
                                Address(10, 0, 0, 1), Address(10, 0, 0, 20),
                                Address(10, 0, 1, 0), Address(192, 0, 0, 1)};
  for (std::size_t i = 1; i < std::size(ascending); ++i) {
    EXPECT_LT(FormatPaddedAddress(ascending[i - 1]),
              FormatPaddedAddress(ascending[i]));
  }
}

TEST(UnpadAddress, RemovesSpacesOnlyFromFifteenCharacterTexts) {
  EXPECT_EQ(UnpadAddress(" 10.  0.  0.  1"), "10.0.0.1");
  EXPECT_EQ(UnpadAddress(FormatPaddedAddress(Address(192, 168, 1, 5))),
            "192.168.1.5");
  EXPECT_EQ(UnpadAddress("10.  0.  0.  1"), "10.  0.  0.  1");  // 14
  EXPECT_EQ(UnpadAddress("host.example"), "host.example");
  EXPECT_EQ(UnpadAddress(""), "");
}

TEST(ParseDottedAddress, ReadsAddressesAsInetAddrDoes) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"192.168.1.5", Address(192, 168, 1, 5)},
      {"127.0.0.1", Address(127, 0, 0, 1)},
      {"10.1", Address(10, 0, 0, 1)},
      {"10.1.2", Address(10, 1, 0, 2)},
      {"0x7f.1", Address(127, 0, 0, 1)},
      {"255.255.255.0", Address(255, 255, 255, 0)},
      {"255.255.255.255", kInvalidAddress},
      {"", kInvalidAddress},
      {"host.example", kInvalidAddress},
      {"1.2.3.256", kInvalidAddress},
      {"1.2.3.4.5", kInvalidAddress},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ParseDottedAddress(text), expected) << text;
  }
  EXPECT_EQ(ParseDottedAddress(std::string_view("1.2.3.4\0x", 9)),
            kInvalidAddress);
}

TEST(FormatDottedAddress, WritesPlainOctets) {
  EXPECT_EQ(FormatDottedAddress(Address(192, 168, 1, 5)), "192.168.1.5");
  EXPECT_EQ(FormatDottedAddress(0), "0.0.0.0");
  EXPECT_EQ(ParseDottedAddress(FormatDottedAddress(Address(10, 20, 30, 40))),
            Address(10, 20, 30, 40));
}

TEST(SplitSlashForm, TakesTheHostBeforeTheFirstSlashAndOnlyAPlainDecimalPrefix) {
  struct Case {
    const char* text;
    const char* host;
    int prefix;
  };
  const Case cases[] = {
      {"198.18.67.0/24", "198.18.67.0", 24}, {"host.lab/30", "host.lab", 30},
      {"/24", "", 24},                       {"10.0.0.0/0", "10.0.0.0", 0},
      {"10.0.0.0/32", "10.0.0.0", 32},       {"10.0.0.0/33", "10.0.0.0", -1},
      {"10.0.0.0/", "10.0.0.0", -1},         {"10.0.0.0/abc", "10.0.0.0", -1},
      {"10.0.0.0/24/8", "10.0.0.0", -1},     {"10.0.0.0/+24", "10.0.0.0", -1},
      {"10.0.0.0/ 24", "10.0.0.0", -1},      {"10.0.0.0/024", "10.0.0.0", -1},
      {"10.0.0.0/24 ", "10.0.0.0", -1},      {"10.0.0.0/99999999999", "10.0.0.0", -1},
  };
  for (const Case& c : cases) {
    const std::optional<SlashForm> form = SplitSlashForm(c.text);
    ASSERT_TRUE(form.has_value()) << c.text;
    EXPECT_EQ(form->host, c.host) << c.text;
    EXPECT_EQ(form->prefix, c.prefix) << c.text;
  }
  EXPECT_EQ(SplitSlashForm("198.18.67.0"), std::nullopt);
}

TEST(PrefixMask, MasksAndTheirLengths) {
  const std::pair<int, const char*> cases[] = {
      {0, "0.0.0.0"},         {1, "128.0.0.0"},         {22, "255.255.252.0"},
      {24, "255.255.255.0"},  {30, "255.255.255.252"}, {32, "255.255.255.255"},
  };
  for (const auto& [prefix, dotted] : cases) {
    EXPECT_EQ(FormatDottedAddress(PrefixMask(prefix)), dotted) << prefix;
    EXPECT_EQ(MaskPrefixLength(ParseDottedAddress(dotted)), prefix) << dotted;
  }
  EXPECT_EQ(MaskPrefixLength(ParseDottedAddress("255.255.255.3")), -1);
  EXPECT_EQ(MaskPrefixLength(ParseDottedAddress("0.255.255.255")), -1);
}

}  // namespace
}  // namespace vireo
