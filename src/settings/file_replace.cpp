#include "settings/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

namespace vireo {
namespace {

constexpr int kMostLinks = 40;  // the kernel's own limit for one path
constexpr std::string_view kTemporaryMark = ".tmp";
constexpr std::size_t kTemporarySuffix = 6;  // mkstemp's XXXXXX

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // 0 or the errno of close().
  int Close() {
    if (fd_ < 0) return 0;
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 || errno == EINTR ? 0 : errno;
  }

 private:
  int fd_;
};

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// The process's umask, read without changing it (umask() would race with
// other threads creating files).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 022;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The file's text; a missing file reads as empty. 0 or the errno.
int ReadAll(const std::filesystem::path& file, std::string* text) {
  text->clear();
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) return errno == ENOENT ? 0 : errno;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    text->append(buffer, static_cast<std::size_t>(n));
  }
}

bool IsTemporaryName(std::string_view name, std::string_view fileName) {
  if (name.size() != fileName.size() + kTemporaryMark.size() + kTemporarySuffix) return false;
  if (name.substr(0, fileName.size()) != fileName) return false;
  if (name.substr(fileName.size(), kTemporaryMark.size()) != kTemporaryMark) return false;
  for (const char c : name.substr(fileName.size() + kTemporaryMark.size())) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Temporary files of this scheme that a killed writer left behind. Called
// under the folder's lock, where no writer of this scheme is at work, once
// per file and process; links and others' files at such names stay.
void RemoveLeftovers(int folderFd, const std::filesystem::path& folder,
                     const std::string& fileName) {
  static std::mutex mutex;
  static std::set<std::filesystem::path> cleaned;
  {
    std::lock_guard lock(mutex);
    if (!cleaned.insert(folder / fileName).second) return;
  }
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!IsTemporaryName(name, fileName)) continue;
    struct stat st;
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlinkat(folderFd, name.c_str(), 0);
  }
}

// A file whose write permission was taken away keeps its contents, as it
// would under a direct write; replacing it by rename would get past that.
int CheckWritable(const std::filesystem::path& target, const struct stat& old) {
  if (S_ISDIR(old.st_mode)) return EISDIR;
  if (!S_ISREG(old.st_mode)) return EINVAL;  // a device or pipe is never replaced
  if ((old.st_mode & 0222) == 0) return EACCES;
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  return 0;
}

// Writes the bytes in place of the target; the caller holds the folder's lock.
int ReplaceLocked(const std::filesystem::path& target, int folderFd, std::string_view bytes) {
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return errno;
  if (exists) {
    if (const int error = CheckWritable(target, old)) return error;
  }

  std::string name = target.string() + std::string(kTemporaryMark) + "XXXXXX";
  Descriptor fd(::mkostemp(name.data(), O_CLOEXEC));
  if (fd.Get() < 0) return errno;
  const auto fail = [&name](int error) {
    ::unlink(name.c_str());
    return error;
  };
  if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Only root may give a file away; a group the user belongs to is kept
    // all the same.
    if (::fchown(fd.Get(), old.st_uid, old.st_gid) != 0) ::fchown(fd.Get(), -1, old.st_gid);
  }
  const mode_t mode = exists ? old.st_mode & 07777 : 0666 & ~CurrentUmask();
  if (::fchmod(fd.Get(), mode) != 0) return fail(errno);
  if (const int error = WriteAll(fd.Get(), bytes)) return fail(error);
  if (::fsync(fd.Get()) != 0) return fail(errno);
  if (const int error = fd.Close()) return fail(error);
  if (::rename(name.c_str(), target.c_str()) != 0) return fail(errno);
  // The rename itself reaches the disk with the folder; a file system that
  // cannot sync a folder has nothing to sync.
  if (::fsync(folderFd) != 0 && errno != EINVAL && errno != EROFS) return errno;
  return 0;
}

template <typename Body>
int WithFolderLock(const std::filesystem::path& path, Body body) {
  std::filesystem::path target;
  if (const int error = ResolveLinks(path, &target)) return error;
  const std::filesystem::path folder = FolderOf(target);
  Descriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.Get() < 0) return errno;
  while (::flock(folderFd.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  RemoveLeftovers(folderFd.Get(), folder, target.filename().string());
  return body(target, folderFd.Get());  // closing the folder releases the lock
}

}  // namespace

int ResolveLinks(std::filesystem::path path, std::filesystem::path* resolved) {
  for (int i = 0; i <= kMostLinks; ++i) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      *resolved = path;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      *resolved = path;
      return 0;
    }
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) == sizeof buffer) return ENAMETOOLONG;
    const std::filesystem::path link(std::string(buffer, static_cast<std::size_t>(n)));
    path = link.is_absolute() ? link : FolderOf(path) / link;
  }
  return ELOOP;
}

int ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes) {
  return WithFolderLock(path, [bytes](const std::filesystem::path& target, int folderFd) {
    return ReplaceLocked(target, folderFd, bytes);
  });
}

int EditFileContents(const std::filesystem::path& path,
                     const std::function<std::string(const std::string&)>& edit) {
  return WithFolderLock(path, [&edit](const std::filesystem::path& target, int folderFd) {
    std::string text;
    if (const int error = ReadAll(target, &text)) return error;
    return ReplaceLocked(target, folderFd, edit(text));
  });
}

}  // namespace vireo
