#pragma once

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "settings/settings_store.h"

// A settings file of its own for each service search test.
namespace vireo::testing {

class TempSettings {
 public:
  explicit TempSettings(const std::map<std::string, int>& portScan = {})
      : path_(std::filesystem::temp_directory_path() /
              ("vireo_service_" + std::to_string(::getpid()) + "_" + std::to_string(++count_) +
               ".INI")),
        store_(path_) {
    for (const auto& [key, value] : portScan) store_.WriteInt("PortScanSettings", key, value);
  }
  ~TempSettings() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TempSettings(const TempSettings&) = delete;
  TempSettings& operator=(const TempSettings&) = delete;

  const SettingsStore& Store() const { return store_; }

 private:
  static inline int count_ = 0;
  std::filesystem::path path_;
  SettingsStore store_;
};

}  // namespace vireo::testing
