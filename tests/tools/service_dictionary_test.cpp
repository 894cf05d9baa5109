#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tools/service_dictionary.h"

namespace vireo {
namespace {

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 2);
  }
  return lines;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

TEST(ServiceDictionary, CompiledInResourceHoldsTheRfc1700PortLists) {
  const auto text = ServiceDictionaryText();
  ASSERT_TRUE(text.has_value()) << "resource RFCDIC 151 missing";
  ASSERT_TRUE(text->ends_with("\r\n"));

  int tcp = 0, udp = 0, unnamed = 0, emptyDescription = 0, noDescription = 0;
  std::set<int> ports;
  const auto lines = Lines(*text);
  for (std::string_view line : lines) {
    ASSERT_FALSE(line.empty()) << "no empty line inside the list";
    ASSERT_EQ(line.find_first_of("\r\n"), std::string_view::npos) << "lines end in CR LF";
    const auto fields = Fields(line);
    ASSERT_TRUE(fields.size() == 2 || fields.size() == 3) << line;
    const std::string_view key = fields[1];
    const std::size_t slash = key.find('/');
    ASSERT_NE(slash, std::string_view::npos) << line;
    const std::string_view protocol = key.substr(slash + 1);
    ASSERT_TRUE(protocol == "tcp" || protocol == "udp") << line;
    (protocol == "tcp" ? tcp : udp) += 1;
    ports.insert(std::stoi(std::string(key.substr(0, slash))));
    unnamed += fields[0] == "?";
    noDescription += fields.size() == 2;
    emptyDescription += fields.size() == 3 && fields[2].empty();
    EXPECT_LE(fields[0].size(), 15u) << line;
    EXPECT_LE(fields.size() == 3 ? fields[2].size() : 0u, 56u) << line;
  }
  EXPECT_EQ(lines.size(), 1430u);
  EXPECT_EQ(tcp, 752);
  EXPECT_EQ(udp, 678);
  EXPECT_EQ(ports.size(), 743u);
  EXPECT_EQ(*ports.begin(), 1);
  EXPECT_EQ(*ports.rbegin(), 17007);
  EXPECT_EQ(unnamed, 14);
  EXPECT_EQ(emptyDescription + noDescription, 178);
  EXPECT_GT(noDescription, 0) << "the 2012-2049 lines carry no description field";
}

TEST(ServiceDictionary, FirstLineWithTheKeyWinsAndTheListEndsAtTheFirstEmptyLine) {
  const std::string text =
      "first\t7/tcp\tOne\r\n"
      "second\t7/tcp\tTwo\r\n"
      "bare\t8/tcp\r\n"
      "blank\t9/tcp\t\r\n"
      "upper\t10/TCP\tUpper case key\r\n"
      "\r\n"
      "hidden\t11/tcp\tafter the end\r\n";
  struct Case {
    std::string key;
    bool found;
    std::string name, description;
  } cases[] = {
      {"7/tcp", true, "first", "One"},   {"8/tcp", true, "bare", ""},
      {"9/tcp", true, "blank", ""},      {"7/udp", false, "", ""},
      {"10/tcp", false, "", ""},         {"11/tcp", false, "", ""},
      {"7/tc", false, "", ""},
  };
  for (const Case& c : cases) {
    const auto entry = FindServiceEntry(text, c.key);
    ASSERT_EQ(entry.has_value(), c.found) << c.key;
    if (!entry) continue;
    EXPECT_EQ(entry->name, c.name) << c.key;
    EXPECT_EQ(entry->description, c.description) << c.key;
  }
  EXPECT_FALSE(FindServiceEntry("\r\nftp\t21/tcp\tFile\r\n", "21/tcp").has_value())
      << "a text that begins with CR LF holds no entries";
  EXPECT_FALSE(FindServiceEntry("", "21/tcp").has_value());
  EXPECT_TRUE(FindServiceEntry("ftp\t21/tcp\tno final line end", "21/tcp").has_value());
}

TEST(ServiceDictionary, LongFieldsAreCutToTheirLimits) {
  const std::string text = std::string(40, 'n') + "\t5/udp\t" + std::string(300, 'd') + "\r\n";
  const auto entry = FindServiceEntry(text, "5/udp");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->name.size(), kServiceNameLimit);
  EXPECT_EQ(entry->description.size(), kServiceDescriptionLimit);
}

TEST(ServiceDictionary, KeyIsPortSlashProtocol) {
  EXPECT_EQ(ServiceKey(21, true), "21/tcp");
  EXPECT_EQ(ServiceKey(65535, false), "65535/udp");
}

}  // namespace
}  // namespace vireo
