#pragma once

#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string ReadText(const std::filesystem::path& file);
void WriteText(const std::filesystem::path& file, const std::string& text);

// Mounts an empty tmpfs of that many bytes over `folder`, in a private mount
// namespace of the calling thread (root only). Returns an empty string on
// success, else why it could not be done; unmount with MakeFolderWritable.
std::string MountSmallTmpfs(const std::filesystem::path& folder, std::size_t bytes);

// Makes `folder` (which exists and holds what it should) refuse writes from
// this process: by its mode bits for an ordinary user, by a read-only mount
// in a private mount namespace for root, who ignores mode bits. Returns an
// empty string on success, else why it could not be done.
std::string MakeFolderReadOnly(const std::filesystem::path& folder);
// Undoes MakeFolderReadOnly, so the folder can be removed.
void MakeFolderWritable(const std::filesystem::path& folder);
