#include "vireo_session.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace e2e {
namespace {

// The main window's layout, in dialog units.
constexpr int kWindowWidthDu = 346;
constexpr int kMinimumHeightDu = 140;
constexpr DialogBox kModeButtons[] = {
    {0, 0, 70, 13}, {69, 0, 70, 13}, {138, 0, 70, 13}, {208, 0, 70, 13}, {277, 0, 69, 13}};
// The text part of the host box, left of its arrow.
constexpr DialogBox kHostText = {68, 50, 90, 13};
constexpr DialogBox kInterfaceBox = {68, 27, 106, 13};
constexpr DialogBox kSettingsButton = {180, 26, 46, 18};
constexpr DialogBox kStartButton = {180, 49, 46, 29};
constexpr DialogBox kExitButton = {236, 49, 46, 15};
constexpr DialogBox kLogButton = {236, 69, 104, 13};

// Title of the program's message boxes.
const std::string kMessageBoxTitle = "Vireo 2.0";
const std::string kClipboardSentinel = "vireo-e2e: nothing exported yet";
// A disabled log button ignores the click; try again after this long.
constexpr auto kLogClickInterval = std::chrono::milliseconds(400);

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

std::filesystem::path MakeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vireo-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

VireoSession::VireoSession(lab::Lab& lab, std::string host, XDisplay& display,
                           const std::string& iniText, const std::filesystem::path& program)
    : lab_(lab),
      host_(std::move(host)),
      display_(display),
      folder_(MakeFolder()),
      executable_(folder_ / "vireo"),
      iniPath_(folder_ / "vireo.INI") {
  std::filesystem::copy_file(program.empty() ? VIREO_EXECUTABLE : program, executable_);
  std::filesystem::create_directories(folder_ / "runtime");
  std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);
  std::ofstream(iniPath_, std::ios::binary) << iniText;
}

VireoSession::VireoSession(lab::Lab& lab, std::string host, XDisplay& display,
                           const std::string& iniText, const InstalledProgram& installed)
    : lab_(lab),
      host_(std::move(host)),
      display_(display),
      folder_(MakeFolder()),
      executable_(installed.executable),
      iniPath_(folder_ / "config" / "Vireo" / "vireo.INI"),
      installed_(installed) {
  std::filesystem::create_directories(folder_ / "runtime");
  std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);
  std::filesystem::create_directories(iniPath_.parent_path());
  std::ofstream(iniPath_, std::ios::binary) << iniText;
  // The whole home belongs to the user.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
    if (lchown(entry.path().c_str(), installed.user, installed.group) != 0) {
      throw std::runtime_error("cannot hand " + entry.path().string() + " to the user");
    }
  }
  if (lchown(folder_.c_str(), installed.user, installed.group) != 0) {
    throw std::runtime_error("cannot hand " + folder_.string() + " to the user");
  }
}

VireoSession::~VireoSession() {
  if (program_.Running()) program_.Stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void VireoSession::Launch() {
  const std::string folder = folder_.string();
  // A clean environment: nothing of the caller's desktop or Qt settings. The
  // program goes with the test, even when the test is killed.
  std::vector<std::string> argv = {"setpriv", "--pdeathsig", "KILL"};
  if (installed_) {
    // A file capability clears the death signal at exec; the destructor still
    // stops the program.
    argv.insert(argv.end(), {"--reuid=" + std::to_string(installed_->user),
                             "--regid=" + std::to_string(installed_->group), "--clear-groups"});
  }
  argv.insert(argv.end(), {"env", "-i", "PATH=/usr/sbin:/usr/bin:/sbin:/bin",
                           "DISPLAY=" + display_.Name(), "HOME=" + folder,
                           "XDG_CONFIG_HOME=" + folder + "/config",
                           "XDG_RUNTIME_DIR=" + folder + "/runtime", "LANG=C.UTF-8",
                           "QT_QPA_PLATFORM=xcb", executable_.string()});
  program_ = lab_.Spawn(host_, argv);
  mainId_.clear();
  const bool shown = WaitUntil(
      [&] {
        for (const XWindow& window : display_.WindowsOf(program_.Pid())) {
          if (StartsWith(window.title, "Vireo - ")) mainId_ = window.id;
        }
        return !mainId_.empty() || !program_.Running();
      },
      std::chrono::seconds(20));
  if (!shown || mainId_.empty()) {
    throw std::runtime_error("the main window did not appear; program output:\n" + program_.Output());
  }
  const XWindow main = MainWindow();
  const auto [minimumWidth, minimumHeight] = display_.MinimumSize(main);
  charWidth_ = static_cast<int>(std::lround(main.width * 4.0 / kWindowWidthDu));
  charHeight_ = static_cast<int>(std::lround(minimumHeight * 8.0 / kMinimumHeightDu));
  // Without a window manager nobody else gives it the keyboard.
  display_.Focus(main);
}

int VireoSession::Exit() {
  ClickControl(kExitButton);
  return WaitForExit(std::chrono::seconds(10));
}

int VireoSession::WaitForExit(std::chrono::milliseconds timeout) { return program_.Wait(timeout); }

XWindow VireoSession::MainWindow() const {
  std::optional<XWindow> window = display_.Window(mainId_);
  if (!window) throw std::runtime_error("the main window is gone; program output:\n" + program_.Output());
  return *window;
}

std::string VireoSession::IniText() const {
  std::ifstream in(iniPath_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::pair<int, int> VireoSession::Centre(const DialogBox& box) const {
  const auto x = [&](int du) { return du * charWidth_ / 4; };
  const auto y = [&](int du) { return du * charHeight_ / 8; };
  return {x(box.x) + x(box.width) / 2, y(box.y) + y(box.height) / 2};
}

void VireoSession::ClickControl(const DialogBox& box) {
  const auto [x, y] = Centre(box);
  display_.Click(MainWindow(), x, y);
}

void VireoSession::ChooseMode(Mode mode) {
  ClickControl(kModeButtons[static_cast<int>(mode)]);
  // Rest the pointer on the status line, where no tooltip waits.
  const XWindow main = MainWindow();
  display_.MoveMouse(main, main.width / 2, main.height - 6);
}

void VireoSession::FocusTarget() {
  display_.Focus(MainWindow());
  ClickControl(kHostText);
}

void VireoSession::TypeTarget(const std::string& target) {
  FocusTarget();
  display_.Key("ctrl+a");
  display_.Type(target);
}

void VireoSession::PressKeys(const std::string& keys) { display_.Key(keys); }

void VireoSession::ClickStartStop() { ClickControl(kStartButton); }

XWindow VireoSession::WaitForOtherWindow(const std::string& titlePrefix,
                                         std::chrono::milliseconds timeout) {
  std::optional<XWindow> found;
  WaitUntil(
      [&] {
        for (const XWindow& window : display_.WindowsOf(program_.Pid())) {
          if (window.id != mainId_ && StartsWith(window.title, titlePrefix)) found = window;
        }
        return found.has_value();
      },
      timeout);
  if (!found) throw std::runtime_error("no window \"" + titlePrefix + "\" appeared");
  return *found;
}

bool VireoSession::WaitForMainWindowAlone(std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return display_.WindowsOf(program_.Pid()).size() == 1; }, timeout);
}

void VireoSession::ChangeSettings(const std::string& title, const std::string& keys) {
  ClickControl(kSettingsButton);
  const XWindow dialog = WaitForOtherWindow(title, std::chrono::seconds(10));
  display_.Focus(dialog);
  display_.Key(keys);
  if (!WaitUntil([&] { return !display_.Window(dialog.id) ||
                              display_.WindowsOf(program_.Pid()).size() == 1; },
                 std::chrono::seconds(10))) {
    throw std::runtime_error("the settings dialog \"" + title + "\" did not close");
  }
}

void VireoSession::ChooseFromHistory(const std::string& keys) {
  display_.Focus(MainWindow());
  ClickControl(kHostText);
  display_.Key("alt+Down");
  WaitForOtherWindow("", std::chrono::seconds(10));
  display_.Key(keys);
  WaitForMainWindowAlone(std::chrono::seconds(10));
}

void VireoSession::ChooseInterface(const std::string& text,
                                   const std::function<void(const XWindow&)>& shown) {
  display_.Focus(MainWindow());
  ClickControl(kInterfaceBox);
  const XWindow list = WaitForOtherWindow("", std::chrono::seconds(10));
  if (shown) shown(list);
  display_.Type(text);
  display_.Key("Return");
  WaitForMainWindowAlone(std::chrono::seconds(10));
}

bool VireoSession::OpenLogMenu(std::chrono::milliseconds timeout) {
  // The log button is enabled only once a run has ended with rows, so its
  // menu opening is the sign that the run is over.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto lastClick = std::chrono::steady_clock::time_point{};
  for (;;) {
    const XWindow main = MainWindow();
    const int menuX = main.x + kLogButton.x * charWidth_ / 4;
    const int menuY = main.y + (kLogButton.y + kLogButton.height) * charHeight_ / 8;
    for (const XWindow& window : display_.WindowsOf(program_.Pid())) {
      if (window.id == mainId_) continue;
      if (StartsWith(window.title, kMessageBoxTitle)) {
        throw std::runtime_error("a message box appeared instead of the run's end");
      }
      if (std::abs(window.x - menuX) <= 8 && std::abs(window.y - menuY) <= 8) return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    if (now - lastClick >= kLogClickInterval) {
      ClickControl(kLogButton);
      lastClick = std::chrono::steady_clock::now();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

XWindow VireoSession::OpenSaveDialog() {
  if (!OpenLogMenu(std::chrono::seconds(10))) throw std::runtime_error("the log menu did not open");
  // "ファイルへ ．．．" is the menu's second item.
  display_.Key("Down Down Return");
  XWindow dialog;
  WaitUntil(
      [&] {
        for (const XWindow& window : display_.WindowsOf(program_.Pid())) {
          // The dialog is taller than the menu.
          if (window.id != mainId_ && window.height > 200) dialog = window;
        }
        return !dialog.id.empty();
      },
      std::chrono::seconds(10));
  if (dialog.id.empty()) throw std::runtime_error("the save dialog did not open");
  return dialog;
}

LogTable VireoSession::WaitAndExport(Mode mode, std::chrono::milliseconds timeout) {
  display_.SetClipboard(kClipboardSentinel);
  if (!OpenLogMenu(timeout)) {
    throw std::runtime_error("the run did not end with rows to export");
  }
  // "クリップボードへ" is the menu's first item.
  display_.Key("Down Return");
  std::optional<std::string> text;
  if (!WaitUntil([&] { text = display_.Clipboard(); return text && *text != kClipboardSentinel; },
                 std::chrono::seconds(10))) {
    throw std::runtime_error("the log did not reach the clipboard");
  }
  return ParseLog(mode, *text);
}

void VireoSession::Capture(const std::filesystem::path& pngPath) const {
  display_.Capture(MainWindow(), pngPath.string());
}

}  // namespace e2e
