// The window on Wayland, the session most desktops start: Debian's weston
// with its headless back-end. That compositor announces no seat at all, the
// harshest case for Qt's Wayland input code.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "lab_network.h"
#include "lab_process.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "vireo-wayland-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

bool WaitForFile(const fs::path& path, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!fs::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

TEST(WaylandDesktop, TheWindowAndTheFirstStartsHelpComeUpAndStayUp) {
  if (std::system("command -v weston >/dev/null 2>&1") != 0) {
    if (std::getenv("VIREO_LAB_REQUIRED") != nullptr) FAIL() << "weston is not installed";
    GTEST_SKIP() << "weston is not installed";
  }
  TempFolder folder;
  const fs::path runtime = folder.Path() / "runtime";
  fs::create_directory(runtime);
  chmod(runtime.c_str(), 0700);
  const std::string runtimeEnv = "XDG_RUNTIME_DIR=" + runtime.string();
  lab::Process compositor(lab::ProcessState::Start(
      {"setpriv", "--pdeathsig", "KILL", "env", runtimeEnv, "weston",
       "--backend=headless-backend.so", "--socket=vireo-test", "--idle-time=0"}));
  ASSERT_TRUE(WaitForFile(runtime / "vireo-test", 10s)) << compositor.Output();

  // A settings file of its own, without the flag of an earlier start: the
  // help's contents open beside the window, with its empty search field.
  const fs::path program = folder.Path() / "vireo";
  fs::copy_file(VIREO_EXECUTABLE, program);
  std::ofstream(folder.Path() / "vireo.INI") << "[PingSettings]\nTimeout=1\n";
  lab::Process vireo(lab::ProcessState::Start(
      {"env", "-u", "DISPLAY", runtimeEnv, "WAYLAND_DISPLAY=vireo-test", "QT_QPA_PLATFORM=wayland",
       "WAYLAND_DEBUG=client", "HOME=" + folder.Path().string(), "LANG=C.UTF-8", program.string()}));
  // The window and the help each commit a drawn buffer.
  EXPECT_TRUE(vireo.WaitForOutput("set_title(\"Vireo", 15s)) << vireo.Output().substr(0, 4000);
  EXPECT_TRUE(vireo.WaitForOutput("wl_surface@", 5s));
  std::this_thread::sleep_for(2s);
  EXPECT_TRUE(vireo.Running()) << "the window ended by itself: " << vireo.Wait(0ms);
  std::ifstream settings(folder.Path() / "vireo.INI");
  const std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ecf=1"), std::string::npos) << "the help opened on the first start:\n" << text;
}

}  // namespace
}  // namespace e2e
