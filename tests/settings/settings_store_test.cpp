#include "settings/settings_store.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

namespace vireo {
namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  std::filesystem::path file_ = folder_ / "vireo.INI";
  SettingsStore store_{file_};
};

TEST_F(SettingsStoreTest, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(store_.ReadInt("PingSettings", "TestCount", 10), 10);
  EXPECT_EQ(store_.ReadString("Input", "000"), "");
  EXPECT_EQ(store_.ReadString("Input", "000", "none"), "none");
  EXPECT_FALSE(std::filesystem::exists(file_)) << "reading must not create the file";

  WriteText(file_, "[PingSettings]\nTTL=32\n");
  EXPECT_EQ(store_.ReadInt("PingSettings", "TestCount", 10), 10);
  EXPECT_EQ(store_.ReadInt("PortScanSettings", "TTL", 7), 7);
  EXPECT_EQ(store_.ReadInt("PingSettings", "TTL", 64), 32);
}

TEST_F(SettingsStoreTest, AnOverrideIsReadButNeverWritten) {
  WriteText(file_, "[PortScanSettings]\nStartPort=7\nEndPort=9\n");
  SettingsStore run = store_;
  run.OverrideForReading("PortScanSettings", "StartPort", "20");
  const SettingsStore copy = run;  // the engines keep a copy
  EXPECT_EQ(copy.ReadInt("portscansettings", "startport", 1), 20);
  EXPECT_EQ(copy.ReadInt("PortScanSettings", "EndPort", 255), 9);
  EXPECT_EQ(store_.ReadInt("PortScanSettings", "StartPort", 1), 7);

  run.WriteInt("PortScanSettings", "EndPort", 30);
  EXPECT_EQ(ReadText(file_), "[PortScanSettings]\nStartPort=7\nEndPort=30\n");
}

TEST_F(SettingsStoreTest, SectionAndKeyNamesIgnoreLetterCase) {
  store_.WriteInt("InterFace", "Mode", 1006);
  EXPECT_EQ(store_.ReadInt("Interface", "Mode", 1004), 1006);
  EXPECT_EQ(store_.ReadInt("INTERFACE", "mode", 1004), 1006);

  store_.WriteInt("Interface", "MODE", 1008);
  EXPECT_EQ(store_.ReadInt("InterFace", "Mode", 1004), 1008);
  const std::string text = ReadText(file_);
  EXPECT_EQ(std::count(text.begin(), text.end(), '['), 1) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '='), 1) << text;
}

TEST_F(SettingsStoreTest, IntegersRoundTripIncludingNegatives) {
  for (int value : {0, 1, -1, -32000, 65534, INT_MAX, INT_MIN}) {
    store_.WriteInt("Interface", "x", value);
    EXPECT_EQ(store_.ReadInt("Interface", "x", -1), value);
  }
  EXPECT_EQ(ReadText(file_), "[Interface]\nx=" + std::to_string(INT_MIN) + "\n");
}

TEST_F(SettingsStoreTest, EachHistoryKeyIsReadOnItsOwn) {
  store_.WriteString("Input", "000", "example.test");
  store_.WriteString("Input", "001", "198.18.0.1");
  store_.WriteString("Input", "003", "host three");
  EXPECT_EQ(store_.ReadString("Input", "000"), "example.test");
  EXPECT_EQ(store_.ReadString("Input", "001"), "198.18.0.1");
  EXPECT_EQ(store_.ReadString("Input", "002"), "");
  EXPECT_EQ(store_.ReadString("Input", "003"), "host three");
}

TEST_F(SettingsStoreTest, IntegerValuesReadAsTheNumberAtTheirStart) {
  struct Case {
    const char* value;
    int expected;
  };
  const Case cases[] = {
      {"abc", 0},         {"", 99},        {"12abc", 12},        {"-7", -7},
      {"+5", 5},          {"  42  ", 42},  {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},           {"- 3", 0},
  };
  for (const Case& c : cases) {
    WriteText(file_, std::string("[S]\nk=") + c.value + "\n");
    EXPECT_EQ(store_.ReadInt("S", "k", 99), c.expected) << "value \"" << c.value << "\"";
  }
}

TEST_F(SettingsStoreTest, HandWrittenFileWithCarriageReturnsReads) {
  WriteText(file_, "[PortScanSettings]\r\nStartPort=80\r\nEndPort=443\r\n");
  EXPECT_EQ(store_.ReadInt("PortScanSettings", "StartPort", 1), 80);
  EXPECT_EQ(store_.ReadInt("PortScanSettings", "EndPort", 255), 443);
}

TEST_F(SettingsStoreTest, AByteOrderMarkAtTheStartIsReadAsNothing) {
  const std::string bom = "\xEF\xBB\xBF";
  for (const std::string& text : {bom + "[PingSettings]\nTTL=32\n", bom + "[PingSettings]\r\nTTL=32"}) {
    WriteText(file_, text);
    EXPECT_EQ(store_.ReadInt("PingSettings", "TTL", 64), 32) << text;
    store_.WriteInt("PingSettings", "TTL", 16);
    store_.WriteInt("PingSettings", "TestCount", 3);
    EXPECT_EQ(store_.ReadInt("PingSettings", "TTL", 64), 16) << text;
    EXPECT_EQ(store_.ReadInt("PingSettings", "TestCount", 10), 3) << text;
    const std::string written = ReadText(file_);
    EXPECT_EQ(std::count(written.begin(), written.end(), '['), 1) << written;
    EXPECT_TRUE(written.starts_with(bom + "[PingSettings]")) << written;
  }
  // Only at the very start: elsewhere the bytes belong to a name.
  WriteText(file_, "[A]\nx=1\n" + bom + "[PingSettings]\nTTL=32\n");
  EXPECT_EQ(store_.ReadInt("PingSettings", "TTL", 64), 64);
}

TEST_F(SettingsStoreTest, BrokenOrUnreadableFileYieldsDefaults) {
  const std::pair<std::string, int> broken[] = {
      {std::string("\0\xff\xfe[Ping", 7), 10},                          // binary junk
      {"[PingSettings\nTestCount=3\n", 10},                              // section never closed
      {"TestCount=3\n[PingSettings]\n=7\nTestCount\n", 10},             // no section, no '='
      {"[PingSettings]\nTestCount=" + std::string(5000, '9') + "\n", INT_MAX},  // too big
  };
  for (const auto& [text, count] : broken) {
    WriteText(file_, text);
    EXPECT_EQ(store_.ReadInt("PingSettings", "TestCount", 10), count);
    EXPECT_EQ(store_.ReadInt("PingSettings", "TTL", 64), 64);
  }
  // A folder where the file should be: nothing to read, and writing fails.
  std::filesystem::remove(file_);
  std::filesystem::create_directory(file_);
  EXPECT_EQ(store_.ReadInt("PingSettings", "TestCount", 10), 10);
  store_.WriteInt("PingSettings", "TestCount", 3);
  EXPECT_EQ(store_.ReadInt("PingSettings", "TestCount", 10), 10);
}

TEST_F(SettingsStoreTest, WritingKeepsEveryOtherKeyAndSection) {
  WriteText(file_, "[A]\nx=1\ny=2\n[B]\nx=3\n");
  store_.WriteInt("A", "x", 9);
  EXPECT_EQ(ReadText(file_), "[A]\nx=9\ny=2\n[B]\nx=3\n");
  store_.WriteInt("A", "z", 4);
  EXPECT_EQ(ReadText(file_), "[A]\nx=9\ny=2\nz=4\n[B]\nx=3\n");
  store_.WriteString("C", "name", "値");
  EXPECT_EQ(ReadText(file_), "[A]\nx=9\ny=2\nz=4\n[B]\nx=3\n[C]\nname=値\n");
  EXPECT_EQ(store_.ReadString("C", "name"), "値");
  store_.WriteStrings("B", {{"y", "5"}, {"x", "6\n[A]\nx=0"}});
  EXPECT_EQ(ReadText(file_), "[A]\nx=9\ny=2\nz=4\n[B]\nx=6\ny=5\n[C]\nname=値\n");
}

TEST_F(SettingsStoreTest, WriteIntoReadOnlyFolderLeavesTheFileAsItWas) {
  store_.WriteInt("TrouteSettings", "MaxHop", 30);
  const std::string why = MakeFolderReadOnly(folder_.Path());
  if (!why.empty()) GTEST_SKIP() << "cannot make a read-only folder: " << why;

  store_.WriteInt("TrouteSettings", "MaxHop", 12);
  store_.WriteInt("TrouteSettings", "StartHop", 3);
  EXPECT_EQ(store_.ReadInt("TrouteSettings", "MaxHop", 64), 30);
  EXPECT_EQ(store_.ReadInt("TrouteSettings", "StartHop", 1), 1);
  MakeFolderWritable(folder_.Path());
}

TEST_F(SettingsStoreTest, WriteIntoReadOnlyFileLeavesItAsItWas) {
  store_.WriteInt("PingSettings", "TTL", 32);
  std::filesystem::permissions(file_, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read);
  store_.WriteInt("PingSettings", "TTL", 128);
  store_.WriteInt("PingSettings", "TestCount", 3);
  EXPECT_EQ(ReadText(file_), "[PingSettings]\nTTL=32\n");
  std::filesystem::permissions(file_, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  store_.WriteInt("PingSettings", "TTL", 128);
  EXPECT_EQ(store_.ReadInt("PingSettings", "TTL", 64), 128);
}

TEST_F(SettingsStoreTest, ValueWithALineBreakKeepsItsFirstLineOnly) {
  for (const char* pasted : {"a.example\n[PingSettings]\nTestCount=9", "a.example\r\nTTL=1",
                             "a.example\rTTL=1"}) {
    std::filesystem::remove(file_);
    store_.WriteString("Input", "000", pasted);
    EXPECT_EQ(store_.ReadString("Input", "000"), "a.example") << pasted;
    EXPECT_EQ(store_.ReadInt("PingSettings", "TestCount", 10), 10) << pasted;
    EXPECT_EQ(store_.ReadInt("Input", "TTL", 64), 64) << pasted;
    EXPECT_EQ(ReadText(file_), "[Input]\n000=a.example\n") << pasted;
  }
}

TEST_F(SettingsStoreTest, ConcurrentWritersLoseNoKeyAndReadersNeverSeeHalfAWrite) {
  store_.WriteString("Fixed", "key", "present");
  constexpr int kWrites = 150;
  std::atomic<bool> writing{true};
  std::atomic<int> misses{0};
  std::thread reader([&] {
    while (writing) {
      if (store_.ReadString("Fixed", "key") != "present") ++misses;
    }
  });
  auto writer = [&](const char* section) {
    for (int i = 0; i < kWrites; ++i) store_.WriteInt(section, "k" + std::to_string(i), i);
  };
  std::thread first(writer, "First");
  std::thread second(writer, "Second");
  first.join();
  second.join();
  writing = false;
  reader.join();

  for (int i = 0; i < kWrites; ++i) {
    EXPECT_EQ(store_.ReadInt("First", "k" + std::to_string(i), -1), i);
    EXPECT_EQ(store_.ReadInt("Second", "k" + std::to_string(i), -1), i);
  }
  EXPECT_EQ(misses, 0);
  int leftovers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
    leftovers += entry.path() != file_;
  EXPECT_EQ(leftovers, 0) << "no temporary file may stay behind";
}

TEST(ChooseSettingsPathTest, BesideTheExecutableWhenItsFolderIsWritable) {
  TempFolder folder;
  EXPECT_EQ(ChooseSettingsPath(folder / "vireo", folder / "config"), folder / "vireo.INI");
  EXPECT_EQ(ChooseSettingsPath(folder / "Vireo.EXE", folder / "config"), folder / "Vireo.INI");
  EXPECT_FALSE(std::filesystem::exists(folder / "config"));
}

TEST(ChooseSettingsPathTest, InTheConfigurationFolderWhenBesideIsNotWritable) {
  TempFolder folder;
  TempFolder elsewhere;
  const std::string why = MakeFolderReadOnly(folder.Path());
  if (!why.empty()) GTEST_SKIP() << "cannot make a read-only folder: " << why;

  const auto config = elsewhere / "config" / "Vireo";
  EXPECT_EQ(ChooseSettingsPath(folder / "vireo", config), config / "vireo.INI");
  EXPECT_TRUE(std::filesystem::is_directory(config));
  MakeFolderWritable(folder.Path());
}

}  // namespace
}  // namespace vireo
