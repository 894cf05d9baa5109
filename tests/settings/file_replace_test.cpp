#include "settings/file_replace.h"
#include "settings/settings_store.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

// fsync as the writer calls it (the test is linked with --wrap=fsync): the
// path of each descriptor synced is noted, then it is synced.
extern "C" int __real_fsync(int fd);

namespace {
std::mutex syncedMutex;
std::vector<std::string> synced;
}  // namespace

extern "C" int __wrap_fsync(int fd) {
  char path[PATH_MAX];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
  {
    std::lock_guard lock(syncedMutex);
    synced.emplace_back(n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string());
  }
  return __real_fsync(fd);
}

namespace vireo {
namespace {

namespace fs = std::filesystem;

std::vector<std::string>& SyncedPaths() {
  std::lock_guard lock(syncedMutex);
  return synced;
}

// "FILE.tmp" and six letters or digits beside the file: the writer's scheme.
bool IsTemporaryOf(const fs::path& path, const fs::path& file) {
  const std::string name = path.filename().string();
  const std::string prefix = file.filename().string() + ".tmp";
  return fs::path(path).parent_path() == fs::canonical(file.parent_path()) && name.rfind(prefix, 0) == 0 &&
         name.size() == prefix.size() + 6;
}

mode_t ModeOf(const fs::path& file) {
  struct stat st{};
  ::stat(file.c_str(), &st);
  return st.st_mode & 07777;
}

std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class FileReplaceTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  TempFolder elsewhere_;
  fs::path file_ = folder_ / "vireo.INI";
  fs::path victim_ = elsewhere_ / "victim";
  const std::string victimText_ = "not to be touched\n";
  SettingsStore store_{file_};
  std::vector<std::pair<fs::path, int>> failures_;

  void SetUp() override {
    WriteText(victim_, victimText_);
    store_.OnFirstWriteFailure(
        [this](const fs::path& path, int error) { failures_.emplace_back(path, error); });
  }
};

TEST_F(FileReplaceTest, LinksPlantedAtTheWritersNamesAreNeverWrittenThrough) {
  WriteText(file_, "[PingSettings]\nTTL=32\n");
  // Every name a writer of this file could pick or might once have picked:
  // the pid-numbered one, the bare suffixes, and names of the temporary
  // scheme itself (which the leftover cleaning must not follow either).
  const std::vector<std::string> planted = {
      "vireo.INI.tmp" + std::to_string(::getpid()), "vireo.INI.tmp", "vireo.INI.new",
      "vireo.INI~", "vireo.INI.lock", "vireo.INI.tmpAAAAAA", "vireo.INI.tmp000000",
      ".vireo.INI.swp"};
  for (const auto& name : planted) fs::create_symlink(victim_, folder_ / name);

  for (int i = 0; i < 20; ++i) store_.WriteInt("PingSettings", "TestCount", i);

  EXPECT_EQ(ReadText(victim_), victimText_);
  for (const auto& name : planted) EXPECT_TRUE(fs::is_symlink(folder_ / name)) << name;
  EXPECT_FALSE(fs::is_symlink(file_));
  EXPECT_EQ(ReadText(file_), "[PingSettings]\nTTL=32\nTestCount=19\n");
  EXPECT_TRUE(failures_.empty());
}

TEST_F(FileReplaceTest, AnIniThatIsALinkIsWrittenAtItsTargetAndStaysALink) {
  struct Case {
    const char* what;
    std::vector<std::pair<fs::path, fs::path>> links;  // link -> what it points to
    fs::path target;
  };
  const fs::path target = elsewhere_ / "real.INI";
  const std::vector<Case> cases = {
      {"absolute", {{file_, target}}, target},
      {"relative", {{file_, fs::relative(target, folder_.Path())}}, target},
      {"chain", {{file_, folder_ / "middle"}, {folder_ / "middle", target}}, target},
      {"dangling", {{file_, elsewhere_ / "new.INI"}}, elsewhere_ / "new.INI"},
  };
  for (const Case& c : cases) {
    fs::remove(file_);
    fs::remove(folder_ / "middle");
    fs::remove(c.target);
    if (c.target == target) WriteText(target, "[A]\nx=1\n");
    for (const auto& [link, to] : c.links) fs::create_symlink(to, link);

    store_.WriteInt("A", "y", 2);
    EXPECT_TRUE(fs::is_symlink(file_)) << c.what;
    EXPECT_EQ(ReadText(c.target), c.target == target ? "[A]\nx=1\ny=2\n" : "[A]\ny=2\n") << c.what;
    EXPECT_EQ(store_.ReadInt("A", "y", 0), 2) << c.what;
    for (const auto& name : FolderNames(elsewhere_.Path())) {
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << c.what << ": " << name << " left";
    }
  }

  fs::remove(file_);
  fs::create_symlink("vireo.INI", file_);  // a link to itself
  store_.WriteInt("A", "y", 3);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0], std::make_pair(file_, ELOOP));
  EXPECT_EQ(ReadText(victim_), victimText_);
}

TEST_F(FileReplaceTest, TheFilesModeAndOwnerStay) {
  for (const mode_t mode : {0600, 0640, 0604, 0660, 0644}) {
    WriteText(file_, "[A]\nx=1\n");
    fs::permissions(file_, static_cast<fs::perms>(mode));
    store_.WriteInt("A", "x", 2);
    EXPECT_EQ(ModeOf(file_), mode) << std::oct << mode;
    EXPECT_EQ(store_.ReadInt("A", "x", 0), 2);
  }

  // A new file gets what the umask leaves of 666, like any other new file.
  fs::remove(file_);
  const mode_t previous = ::umask(027);
  store_.WriteInt("A", "x", 3);
  ::umask(previous);
  EXPECT_EQ(ModeOf(file_), 0640u);

  if (::geteuid() == 0) {
    // root saving a user's file (a run under sudo) leaves it the user's.
    ASSERT_EQ(::chown(file_.c_str(), 65534, 65534), 0);
    store_.WriteInt("A", "x", 4);
    struct stat st{};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(ModeOf(file_), 0640u);
  }
  EXPECT_TRUE(failures_.empty());
}

TEST_F(FileReplaceTest, LeftoverTemporaryFilesOfTheSchemeAreRemoved) {
  WriteText(file_, "[A]\nx=1\n");
  for (const char* name : {"vireo.INI.tmpAb3xYz", "vireo.INI.tmp123456"}) {
    WriteText(folder_ / name, "[A]\nx=");  // cut off by a kill
  }
  // Not of the scheme: another length, another file's, or a link.
  for (const char* name : {"vireo.INI.tmpAb3xY", "vireo.INI.tmpAb3xYz0", "other.INI.tmpAb3xYz"}) {
    WriteText(folder_ / name, "kept");
  }
  fs::create_symlink(victim_, folder_ / "vireo.INI.tmpLinkd0");

  store_.WriteInt("A", "x", 2);
  EXPECT_EQ(FolderNames(folder_.Path()),
            (std::vector<std::string>{"other.INI.tmpAb3xYz", "vireo.INI", "vireo.INI.tmpAb3xY",
                                      "vireo.INI.tmpAb3xYz0", "vireo.INI.tmpLinkd0"}));
  EXPECT_EQ(ReadText(victim_), victimText_);
}

TEST_F(FileReplaceTest, AFailedWriteLeavesTheFileWholeAndIsReportedOnceWithItsReason) {
  WriteText(file_, "[PingSettings]\nTTL=32\n");
  fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read);
  store_.WriteInt("PingSettings", "TTL", 128);
  store_.WriteString("Input", "000", "example.test");
  EXPECT_EQ(ReadText(file_), "[PingSettings]\nTTL=32\n");
  ASSERT_EQ(failures_.size(), 1u) << "the user hears of it once";
  EXPECT_EQ(failures_[0], std::make_pair(file_, EACCES));
  EXPECT_EQ(ModeOf(file_), 0440u);
  EXPECT_EQ(FolderNames(folder_.Path()), std::vector<std::string>{"vireo.INI"});

  // Neither a folder nor a device is ever replaced by a plain file.
  EXPECT_EQ(ReplaceFileContents(folder_.Path(), "x"), EISDIR);
}

TEST_F(FileReplaceTest, NeitherADeviceNorAPipeNorALinkToOneIsReplaced) {
  // All of the test's own, in its folder: the machine's /dev stays untouched.
  const fs::path fifo = folder_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<fs::path> specials = {fifo};
  const fs::path device = folder_ / "null";
  if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
    specials.push_back(device);
  } else {
    std::printf("no device node of its own (mknod: %s): the device case is skipped\n", std::strerror(errno));
  }
  for (const fs::path& special : std::vector<fs::path>(specials)) {
    const fs::path link = folder_ / (special.filename().string() + "-link");
    fs::create_symlink(special, link);
    specials.push_back(link);
  }
  for (const fs::path& special : specials) {
    const fs::file_status before = fs::symlink_status(special);
    EXPECT_EQ(ReplaceFileContents(special, "x"), EINVAL) << special;
    EXPECT_EQ(fs::symlink_status(special).type(), before.type()) << special;
  }
  for (const auto& name : FolderNames(folder_.Path())) {
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << " left";
  }
}

TEST_F(FileReplaceTest, TheNewContentsReachTheDiskBeforeTheyTakeTheFilesName) {
  SyncedPaths().clear();
  ASSERT_EQ(ReplaceFileContents(file_, "[A]\nx=1\n"), 0);
  const std::vector<std::string> synced = SyncedPaths();
  ASSERT_EQ(synced.size(), 2u);
  EXPECT_TRUE(IsTemporaryOf(synced[0], file_)) << synced[0] << ": the new file itself, under its temporary name";
  EXPECT_EQ(fs::path(synced[1]), fs::canonical(folder_.Path())) << "then the folder, with the rename";
}

TEST_F(FileReplaceTest, ANameTheWriterUsedIsNeverWrittenThroughWhenALinkTakesIt) {
  SyncedPaths().clear();
  ASSERT_EQ(ReplaceFileContents(file_, "first\n"), 0);
  ASSERT_FALSE(SyncedPaths().empty());
  const fs::path used = SyncedPaths().front();
  ASSERT_TRUE(IsTemporaryOf(used, file_)) << used;
  fs::create_symlink(victim_, used);
  EXPECT_EQ(ReplaceFileContents(file_, "second\n"), 0);
  EXPECT_EQ(ReadText(victim_), victimText_);
  EXPECT_TRUE(fs::is_symlink(used));
  EXPECT_FALSE(fs::is_symlink(file_));
  EXPECT_EQ(ReadText(file_), "second\n");
}

TEST_F(FileReplaceTest, AnotherUsersFileAtATemporaryNameStays) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  // A shared folder: what looks like a leftover may be another writer's.
  const fs::path theirs = folder_ / "vireo.INI.tmpTh31rs";
  WriteText(theirs, "theirs");
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  const fs::path mine = folder_ / "vireo.INI.tmpM1ne00";
  WriteText(mine, "[A]\nx=");
  store_.WriteInt("A", "x", 2);
  EXPECT_TRUE(fs::exists(theirs));
  EXPECT_EQ(ReadText(theirs), "theirs");
  EXPECT_FALSE(fs::exists(mine));
}

TEST_F(FileReplaceTest, AFullDiskLeavesTheOldFileWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const fs::path disk = folder_ / "disk";
  fs::create_directory(disk);
  if (const std::string why = MountSmallTmpfs(disk, 64 * 1024); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const fs::path ini = disk / "vireo.INI";
  const fs::path log = disk / "ping.log";
  const std::string iniText = "[PingSettings]\nTTL=32\n", logText = "old log\n";
  WriteText(ini, iniText);
  WriteText(log, logText);
  fs::permissions(ini, static_cast<fs::perms>(0600));
  {
    // Fill every block that is left.
    const int fd = ::open((disk / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }

  SettingsStore store(ini);
  std::vector<int> errors;
  store.OnFirstWriteFailure([&](const fs::path&, int error) { errors.push_back(error); });
  store.WriteString("Input", "000", std::string(8192, 'h'));
  EXPECT_EQ(errors, std::vector<int>{ENOSPC});
  EXPECT_EQ(ReplaceFileContents(log, std::string(8192, 'l')), ENOSPC);

  EXPECT_EQ(ReadText(ini), iniText);
  EXPECT_EQ(ModeOf(ini), 0600u);
  EXPECT_EQ(ReadText(log), logText);
  EXPECT_EQ(FolderNames(disk), (std::vector<std::string>{"filler", "ping.log", "vireo.INI"}));

  // Room again: the next save goes through.
  fs::remove(disk / "filler");
  store.WriteString("Input", "000", std::string(8192, 'h'));
  EXPECT_EQ(store.ReadString("Input", "000").size(), 8192u);
  MakeFolderWritable(disk);
}

// One settings_writer process; its stdout tells each finished write.
class Writer {
 public:
  Writer(const fs::path& ini, const std::string& section, int count, int valueBytes) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string countText = std::to_string(count), bytesText = std::to_string(valueBytes);
    const char* argv[] = {VIREO_SETTINGS_WRITER, ini.c_str(), section.c_str(),
                          countText.c_str(), bytesText.c_str(), nullptr};
    if (::posix_spawn(&pid_, VIREO_SETTINGS_WRITER, &actions, nullptr,
                      const_cast<char**>(argv), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    progress_ = out[0];
  }
  ~Writer() {
    if (pid_ > 0) Kill();
    if (progress_ >= 0) ::close(progress_);
  }
  bool Started() const { return pid_ > 0; }
  // Blocks until that many more writes have finished; false at the writer's end.
  bool AwaitWrites(int writes) {
    char buffer[64];
    while (writes > 0) {
      const ssize_t n = ::read(progress_, buffer, std::min<std::size_t>(sizeof buffer, writes));
      if (n <= 0) return false;
      writes -= static_cast<int>(n);
    }
    return true;
  }
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  void Kill() {
    ::kill(pid_, SIGKILL);
    Wait();
  }

 private:
  pid_t pid_ = -1;
  int progress_ = -1;
};

TEST_F(FileReplaceTest, TwoProgramsSavingAtOnceLoseNoKey) {
  constexpr int kKeys = 200;
  Writer first(file_, "First", kKeys, 0);
  Writer second(file_, "Second", kKeys, 0);
  ASSERT_TRUE(first.Started() && second.Started());
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  int lost = 0;
  for (int i = 0; i < kKeys; ++i) {
    lost += store_.ReadInt("First", "k" + std::to_string(i), -1) != i;
    lost += store_.ReadInt("Second", "k" + std::to_string(i), -1) != i;
  }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(FolderNames(folder_.Path()), std::vector<std::string>{"vireo.INI"});
}

TEST_F(FileReplaceTest, AProgramKilledDuringASaveLeavesTheOldFileWhole) {
  // The INI is a link to a file of mode 600; each save is large enough that
  // a kill often lands inside it.
  const fs::path target = elsewhere_ / "real.INI";
  WriteText(target, "[Fixed]\nkey=present\n");
  fs::permissions(target, static_cast<fs::perms>(0600));
  fs::create_symlink(target, file_);
  for (const int writesBeforeKill : {1, 2, 3, 5, 8, 13, 21}) {
    Writer writer(file_, "Busy", 1000, 64 * 1024);
    ASSERT_TRUE(writer.Started());
    ASSERT_TRUE(writer.AwaitWrites(writesBeforeKill));
    writer.Kill();

    const std::string text = ReadText(target);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(store_.ReadString("Fixed", "key"), "present") << writesBeforeKill;
    const std::string last = store_.ReadString("Busy", "k" + std::to_string(writesBeforeKill - 1));
    EXPECT_EQ(last, std::to_string(writesBeforeKill - 1) + std::string(64 * 1024, 'v'))
        << "a finished save is whole";
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(ModeOf(target), 0600u);
  }
  // The next save takes away what a killed save left behind.
  store_.WriteInt("Fixed", "after", 1);
  EXPECT_EQ(FolderNames(elsewhere_.Path()), (std::vector<std::string>{"real.INI", "victim"}));
}

}  // namespace
}  // namespace vireo
