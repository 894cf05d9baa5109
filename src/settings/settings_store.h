#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The INI file that holds every setting. Nothing is cached: every operation
// reads or rewrites the file itself, so a value written by a dialog reaches
// the next run and a hand edit is seen at the next read. Section and key
// names compare without regard to letter case. Failures are silent: a read
// yields its default, a write is lost.
namespace vireo {

class SettingsStore {
 public:
  explicit SettingsStore(std::filesystem::path path);

  const std::filesystem::path& Path() const { return path_; }

  int ReadInt(std::string_view section, std::string_view key, int defaultValue) const;
  void WriteInt(std::string_view section, std::string_view key, int value) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue = {}) const;
  void WriteString(std::string_view section, std::string_view key,
                   std::string_view value) const;

 private:
  std::filesystem::path path_;
};

// Beside the executable (base name + ".INI") when that folder is writable,
// else in the user's configuration folder `configDir` (created on demand).
std::filesystem::path ChooseSettingsPath(const std::filesystem::path& executable,
                                         const std::filesystem::path& configDir);

}  // namespace vireo
