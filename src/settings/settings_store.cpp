#include "settings/settings_store.h"

#include "settings/ini_text.h"

#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>

namespace vireo {
namespace {

// Writers in this process take turns, so two read-modify-write cycles never
// lose each other's key; readers need no lock thanks to the atomic rename.
std::mutex writeMutex;

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ReplaceFileAtomically(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::path temporary = path;
  temporary += ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.flush();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

// A file whose write permission was taken away keeps its contents, as it
// would under a direct write; replacing it by rename would get past that.
bool IsReadOnlyFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::is_regular_file(status)) return false;
  using std::filesystem::perms;
  const perms writable = perms::owner_write | perms::group_write | perms::others_write;
  return (status.permissions() & writable) == perms::none || ::access(path.c_str(), W_OK) != 0;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path path) : path_(std::move(path)) {}

int SettingsStore::ReadInt(std::string_view section, std::string_view key,
                           int defaultValue) const {
  return ParseIniInt(FindIniValue(ReadWholeFile(path_), section, key), defaultValue);
}

void SettingsStore::WriteInt(std::string_view section, std::string_view key, int value) const {
  WriteString(section, key, std::to_string(value));
}

std::string SettingsStore::ReadString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
  auto value = FindIniValue(ReadWholeFile(path_), section, key);
  return value ? *value : std::string(defaultValue);
}

void SettingsStore::WriteString(std::string_view section, std::string_view key,
                                std::string_view value) const {
  // A value is one line: a pasted line break must not start keys or
  // sections of its own.
  value = value.substr(0, value.find_first_of("\r\n"));
  std::lock_guard lock(writeMutex);
  if (IsReadOnlyFile(path_)) return;
  ReplaceFileAtomically(path_, SetIniValue(ReadWholeFile(path_), section, key, value));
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
