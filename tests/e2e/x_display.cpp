#include "x_display.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "lab_process.h"

namespace e2e {
namespace {

constexpr auto kClientDeadline = 10s;
// How often a condition on the X server is looked at again.
constexpr auto kPollPause = 25ms;

bool OnPath(const std::string& program) {
  const char* path = getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The number after a label of xwininfo's output ("  Width: 692").
int InfoValue(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  if (at == std::string::npos) throw std::runtime_error("no " + label + " in: " + text);
  return std::stoi(text.substr(at + label.size()));
}

std::string TrimLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

std::string MissingDesktopTools() {
  std::string missing;
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "xclip", "xprop", "xwininfo", "setpriv"}) {
    if (!OnPath(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
  }
  return missing.empty() ? "" : "not installed: " + missing + " (scripts/setup.sh installs them)";
}

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollPause);
  }
  return true;
}

XDisplay::XDisplay(bool windowManager) {
  // -displayfd picks a free display and writes its number once the server
  // accepts clients; -noreset keeps it up between two runs of the program.
  // The server goes with the test, even when the test is killed.
  server_ = lab::Process(lab::ProcessState::Start(
      {"setpriv", "--pdeathsig", "KILL", "Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}));
  // A server starting beside another may first complain about a display the
  // other took, then go on to the next one: wait for the number itself.
  const auto displayNumber = [&] {
    std::stringstream output(server_.Output());
    std::string line;
    while (std::getline(output, line)) {
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return ":" + line;
    }
    return std::string();
  };
  WaitUntil([&] { return !displayNumber().empty() || !server_.Running(); }, 20s);
  name_ = displayNumber();
  if (name_.empty()) throw std::runtime_error("Xvfb gave no display number: " + server_.Output());
  if (!windowManager) return;
  windowManager_ = lab::Process(lab::ProcessState::Start(
      {"setpriv", "--pdeathsig", "KILL", "env", "DISPLAY=" + name_, "openbox", "--sm-disable"}));
  // A window manager announces itself on the root window once it runs.
  if (!WaitUntil([&] { return TryX({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id") !=
                              std::string::npos; },
                 20s)) {
    throw std::runtime_error("openbox did not start: " + windowManager_.Output());
  }
}

XDisplay::~XDisplay() {
  if (windowManager_.Running()) windowManager_.Stop();
  server_.Stop();
}

lab::CommandResult XDisplay::TryX(const std::vector<std::string>& argv) const {
  std::vector<std::string> command = {"env", "DISPLAY=" + name_};
  command.insert(command.end(), argv.begin(), argv.end());
  return lab::RunCommand(command, kClientDeadline);
}

std::string XDisplay::X(const std::vector<std::string>& argv) const {
  lab::CommandResult result = TryX(argv);
  if (result.status != 0) {
    throw std::runtime_error(lab::JoinCommand(argv) + " failed (" + std::to_string(result.status) +
                             "): " + result.output);
  }
  return result.output;
}

std::vector<XWindow> XDisplay::WindowsOf(int pid) const {
  // Exit status 1 just means no window yet.
  const lab::CommandResult found =
      TryX({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
  std::vector<XWindow> windows;
  std::stringstream ids(found.status == 0 ? found.output : "");
  std::string id;
  while (ids >> id) {
    if (std::optional<XWindow> window = Window(id)) windows.push_back(*window);
  }
  return windows;
}

std::optional<XWindow> XDisplay::Window(const std::string& id) const {
  // The window may close between the search and these questions. xwininfo
  // gives the true position also of a window that a window manager has put
  // into its frame (xdotool adds the frame's offset once more).
  const lab::CommandResult info = TryX({"xwininfo", "-id", id});
  const lab::CommandResult title = TryX({"xdotool", "getwindowname", id});
  if (info.status != 0 || title.status != 0) return std::nullopt;
  XWindow window;
  window.id = id;
  window.title = TrimLineEnd(title.output);
  window.x = InfoValue(info.output, "Absolute upper-left X:");
  window.y = InfoValue(info.output, "Absolute upper-left Y:");
  window.width = InfoValue(info.output, "Width:");
  window.height = InfoValue(info.output, "Height:");
  return window;
}

std::pair<int, int> XDisplay::MinimumSize(const XWindow& window) const {
  const std::string hints = X({"xprop", "-id", window.id, "WM_NORMAL_HINTS"});
  const std::string key = "minimum size: ";
  const size_t at = hints.find(key);
  int width = 0, height = 0;
  if (at == std::string::npos ||
      std::sscanf(hints.c_str() + at + key.size(), "%d by %d", &width, &height) != 2) {
    throw std::runtime_error("no minimum size in: " + hints);
  }
  return {width, height};
}

void XDisplay::Focus(const XWindow& window) const {
  X({"xdotool", "windowfocus", "--sync", window.id});
}

void XDisplay::MoveMouse(const XWindow& window, int x, int y) const {
  X({"xdotool", "mousemove", "--window", window.id, std::to_string(x), std::to_string(y)});
}

void XDisplay::Click(const XWindow& window, int x, int y) const {
  X({"xdotool", "mousemove", "--window", window.id, std::to_string(x), std::to_string(y), "click",
     "1"});
}

void XDisplay::Key(const std::string& keys) const {
  std::vector<std::string> argv = {"xdotool", "key", "--delay", "30"};
  std::stringstream names(keys);
  std::string name;
  while (names >> name) argv.push_back(name);
  X(argv);
}

void XDisplay::Type(const std::string& text) const {
  X({"xdotool", "type", "--delay", "20", text});
}

void XDisplay::MoveWindow(const XWindow& window, int x, int y) const {
  X({"xdotool", "windowmove", "--sync", window.id, std::to_string(x), std::to_string(y)});
}

void XDisplay::ResizeWindow(const XWindow& window, int width, int height) const {
  X({"xdotool", "windowsize", "--sync", window.id, std::to_string(width), std::to_string(height)});
}

void XDisplay::SetClipboard(const std::string& text) const {
  // xclip stays in the background as the owner until someone else takes the
  // clipboard; its output must not hold our pipe open.
  X({"sh", "-c", "printf '%s' \"$1\" | xclip -selection clipboard -i >/dev/null 2>&1", "sh", text});
}

std::optional<std::string> XDisplay::Clipboard() const {
  const lab::CommandResult result =
      TryX({"sh", "-c", "xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null"});
  if (result.status != 0) return std::nullopt;
  return result.output;
}

void XDisplay::Capture(const XWindow& window, const std::string& pngPath) const {
  X({"import", "-window", window.id, pngPath});
}

}  // namespace e2e
