// Where the program keeps its settings: beside a program in a build tree,
// in the user's configuration folder once it is installed.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

#include "ui/main_startup.h"

namespace vireo {
namespace {

TEST(SettingsPathForTest, AnInstalledProgramKeepsItsSettingsInTheUsersConfigurationFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path root = dir.path().toStdString();
  const std::filesystem::path bin = root / "prefix" / "bin";
  const std::filesystem::path build = root / "build";
  const std::filesystem::path config = root / "config" / "Vireo";
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(build);

  // The install folder is writable here, as ~/.local/bin is, and still the
  // settings are the user's.
  EXPECT_EQ(SettingsPathFor(bin / "vireo", config, bin), config / "vireo.INI");
  EXPECT_TRUE(std::filesystem::is_directory(config));
  EXPECT_EQ(SettingsPathFor(root / "prefix" / "bin" / ".." / "bin" / "vireo", config, bin),
            config / "vireo.INI");

  EXPECT_EQ(SettingsPathFor(build / "vireo", config, bin), build / "vireo.INI");
  EXPECT_EQ(SettingsPathFor(bin / "vireo", config, ""), bin / "vireo.INI");
}

}  // namespace
}  // namespace vireo
