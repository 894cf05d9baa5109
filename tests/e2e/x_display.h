// A private X server (Xvfb) for end-to-end tests, and the few things a person
// does on it: find a window, click, type, press keys, read the clipboard,
// take a picture of a window. Input goes through the XTEST extension
// (xdotool), so the program sees real key and button events.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lab_network.h"

namespace e2e {

using namespace std::chrono_literals;

// "" when Xvfb, openbox, xdotool, xclip, xprop, xwininfo and setpriv can be found,
// else what is missing.
std::string MissingDesktopTools();

// A mapped top-level window as the X server sees it.
struct XWindow {
  std::string id;       // decimal window id, as xdotool takes it
  std::string title;    // WM_NAME
  int x = 0, y = 0;     // absolute position of its top-left corner
  int width = 0, height = 0;
};

// Waits for pred to hold, checking every few milliseconds; false when the
// deadline passed first. X gives no event a separate process could wait on.
bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout);

class XDisplay {
 public:
  // Starts Xvfb on a free display number and waits until it accepts clients;
  // with a window manager, also openbox, and waits until it manages the screen.
  explicit XDisplay(bool windowManager = false);
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // ":N"
  const std::string& Name() const { return name_; }

  // Mapped top-level windows of process pid (by _NET_WM_PID).
  std::vector<XWindow> WindowsOf(int pid) const;
  std::optional<XWindow> Window(const std::string& id) const;

  // The smallest size the program allows for the window (WM_NORMAL_HINTS).
  std::pair<int, int> MinimumSize(const XWindow& window) const;

  // Gives the window the keyboard focus (without a window manager nobody else
  // does).
  void Focus(const XWindow& window) const;
  // A left click at (x, y) relative to the window's top-left corner.
  void Click(const XWindow& window, int x, int y) const;
  void MoveMouse(const XWindow& window, int x, int y) const;
  // Key names as xdotool knows them: "Return", "Down", "ctrl+a".
  void Key(const std::string& keys) const;
  void Type(const std::string& text) const;

  void MoveWindow(const XWindow& window, int x, int y) const;
  void ResizeWindow(const XWindow& window, int width, int height) const;

  // Puts a text of our own on the clipboard, so that a later export can be
  // told from what was there before.
  void SetClipboard(const std::string& text) const;
  // The clipboard's text (UTF-8), or nullopt when nobody offers one.
  std::optional<std::string> Clipboard() const;

  // Writes a PNG picture of the window.
  void Capture(const XWindow& window, const std::string& pngPath) const;

 private:
  // Runs an X client against this display; throws when it fails.
  std::string X(const std::vector<std::string>& argv) const;
  lab::CommandResult TryX(const std::vector<std::string>& argv) const;

  lab::Process server_;
  lab::Process windowManager_;
  std::string name_;
};

}  // namespace e2e
