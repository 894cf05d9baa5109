#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/setting_keys.h"

// The INI file that holds every setting. Nothing is cached: every operation
// reads or rewrites the file itself, so a value written by a dialog reaches
// the next run and a hand edit is seen at the next read. Section and key
// names compare without regard to letter case. A read that fails yields its
// default; a write that fails leaves the file as it was and is reported to
// the handler, once per store.
namespace vireo {

class SettingsStore {
 public:
  // The file's path and the errno of the write that failed.
  using WriteFailureHandler = std::function<void(const std::filesystem::path&, int error)>;

  explicit SettingsStore(std::filesystem::path path);

  // Called on the first write that fails (of this store and its copies), on
  // the writing thread; later failures go unreported, so the user hears of
  // it once. Set before the store is shared with other threads.
  void OnFirstWriteFailure(WriteFailureHandler handler);

  const std::filesystem::path& Path() const { return path_; }

  int ReadInt(std::string_view section, std::string_view key, int defaultValue) const;
  void WriteInt(std::string_view section, std::string_view key, int value) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue = {}) const;
  void WriteString(std::string_view section, std::string_view key,
                   std::string_view value) const;
  // Keys of one section written together, with one rewrite of the file.
  void WriteStrings(std::string_view section,
                    const std::vector<std::pair<std::string, std::string>>& values) const;
  // A described key, read with its own default.
  int Read(const SettingKey& key) const { return ReadInt(key.section, key.key, key.defaultValue); }
  void Write(const SettingKey& key, int value) const { WriteInt(key.section, key.key, value); }

  // A value that this store's reads (and its copies') return instead of the
  // file's, for one run set up on the command line; never written.
  void OverrideForReading(std::string_view section, std::string_view key, std::string_view value);
  void OverrideForReading(const SettingKey& key, std::string_view value) {
    OverrideForReading(key.section, key.key, value);
  }

 private:
  std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;

  std::filesystem::path path_;
  // Shared by copies, so that a copy's failure counts as the store's own.
  struct FailureReport {
    WriteFailureHandler handler;
    std::atomic<bool> reported{false};
  };
  std::shared_ptr<FailureReport> failure_ = std::make_shared<FailureReport>();
  std::string overrides_;  // INI text
};

// Beside the executable (base name + ".INI") when that folder is writable,
// else in the user's configuration folder `configDir` (created on demand).
std::filesystem::path ChooseSettingsPath(const std::filesystem::path& executable,
                                         const std::filesystem::path& configDir);

}  // namespace vireo
