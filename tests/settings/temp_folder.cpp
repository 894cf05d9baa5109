#include "temp_folder.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vireo-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

namespace {

std::string Failure(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Copies the folder's files into a tmpfs mounted over it, then remounts the
// tmpfs read-only.
std::string MountReadOnlyCopy(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadText(entry.path());
  }
  if (std::string why = MountSmallTmpfs(folder, 1 << 20); !why.empty()) return why;
  for (const auto& [name, text] : files) WriteText(folder / name, text);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0)
    return Failure("remount read-only");
  return {};
}

}  // namespace

std::string MountSmallTmpfs(const std::filesystem::path& folder, std::size_t bytes) {
  if (::unshare(CLONE_NEWNS) != 0) return Failure("unshare(CLONE_NEWNS)");
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return Failure("making mounts private");
  const std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
    return Failure("mount tmpfs");
  return {};
}

std::string MakeFolderReadOnly(const std::filesystem::path& folder) {
  if (::geteuid() != 0) {
    std::error_code error;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec, error);
    return error ? "chmod: " + error.message() : std::string();
  }
  return MountReadOnlyCopy(folder);
}

void MakeFolderWritable(const std::filesystem::path& folder) {
  if (::geteuid() != 0) {
    std::error_code ignored;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    return;
  }
  ::umount2(folder.c_str(), MNT_DETACH);
}
