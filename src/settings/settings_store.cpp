#include "settings/settings_store.h"

#include "settings/ini_text.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "settings/file_replace.h"

namespace vireo {
namespace {

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path path) : path_(std::move(path)) {}

int SettingsStore::ReadInt(std::string_view section, std::string_view key,
                           int defaultValue) const {
  return ParseIniInt(ReadValue(section, key), defaultValue);
}

void SettingsStore::WriteInt(std::string_view section, std::string_view key, int value) const {
  WriteString(section, key, std::to_string(value));
}

std::string SettingsStore::ReadString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
  auto value = ReadValue(section, key);
  return value ? *value : std::string(defaultValue);
}

std::optional<std::string> SettingsStore::ReadValue(std::string_view section,
                                                    std::string_view key) const {
  if (auto value = FindIniValue(overrides_, section, key)) return value;
  return FindIniValue(ReadWholeFile(path_), section, key);
}

void SettingsStore::OverrideForReading(std::string_view section, std::string_view key,
                                       std::string_view value) {
  overrides_ = SetIniValue(overrides_, section, key, value);
}

void SettingsStore::WriteString(std::string_view section, std::string_view key,
                                std::string_view value) const {
  WriteStrings(section, {{std::string(key), std::string(value)}});
}

void SettingsStore::WriteStrings(std::string_view section,
                                 const std::vector<std::pair<std::string, std::string>>& values) const {
  const int error = EditFileContents(path_, [&](const std::string& text) {
    std::string edited = text;
    for (const auto& [key, value] : values) {
      // A value is one line: a pasted line break must not start keys or
      // sections of its own.
      edited = SetIniValue(edited, section, key, std::string_view(value).substr(0, value.find_first_of("\r\n")));
    }
    return edited;
  });
  if (error != 0 && !failure_->reported.exchange(true) && failure_->handler) {
    failure_->handler(path_, error);
  }
}

void SettingsStore::OnFirstWriteFailure(WriteFailureHandler handler) {
  failure_->handler = std::move(handler);
}

std::filesystem::path ChooseSettingsPath(const std::filesystem::path& executable,
                                         const std::filesystem::path& configDir) {
  std::filesystem::path beside = executable;
  beside.replace_extension(".INI");
  const std::filesystem::path folder = beside.parent_path();
  if (!folder.empty() && ::access(folder.c_str(), W_OK) == 0) return beside;
  std::error_code ignored;
  std::filesystem::create_directories(configDir, ignored);
  return configDir / beside.filename();
}

}  // namespace vireo
