// GoogleTest entry of the widget tests: one QApplication for the whole run,
// on the offscreen platform unless the caller chose a display. The run has a
// home and configuration folders of its own, removed at its end: what Qt
// remembers (the file dialog's history and last folder) never reaches the
// user's.
#include <QApplication>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace {

class ThrowAwayHome {
 public:
  ThrowAwayHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vireo-home-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    setenv("HOME", folder_.c_str(), 1);
    const std::pair<const char*, const char*> kinds[] = {
        {"XDG_CONFIG_HOME", ".config"}, {"XDG_CACHE_HOME", ".cache"}, {"XDG_DATA_HOME", ".local/share"},
        {"XDG_STATE_HOME", ".local/state"}, {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [variable, place] : kinds) {
      const std::filesystem::path path = folder_ / place;
      std::filesystem::create_directories(path);
      setenv(variable, path.c_str(), 1);
    }
    chmod((folder_ / "runtime").c_str(), 0700);  // Qt insists on a private runtime folder
  }
  ~ThrowAwayHome() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  ThrowAwayHome(const ThrowAwayHome&) = delete;
  ThrowAwayHome& operator=(const ThrowAwayHome&) = delete;

  bool Made() const { return !folder_.empty(); }

 private:
  std::filesystem::path folder_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ThrowAwayHome home;
  if (!home.Made()) {
    perror("no throw-away home folder");
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
