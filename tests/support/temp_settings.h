// A settings file of its own for one test, removed again at its end.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "settings/settings_store.h"

namespace vireo::testing {

class TempSettings {
 public:
  TempSettings() {
    static int counter = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("vireo-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder_);
    store_ = std::make_unique<SettingsStore>(folder_ / "vireo.INI");
  }
  // With these keys of the section already written.
  TempSettings(const char* section, const std::map<std::string, int>& values) : TempSettings() {
    for (const auto& [key, value] : values) store_->WriteInt(section, key, value);
  }
  ~TempSettings() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TempSettings(const TempSettings&) = delete;
  TempSettings& operator=(const TempSettings&) = delete;

  TempSettings& Set(const char* section, const char* key, int value) {
    store_->WriteInt(section, key, value);
    return *this;
  }
  const SettingsStore& Store() const { return *store_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<SettingsStore> store_;
};

}  // namespace vireo::testing
