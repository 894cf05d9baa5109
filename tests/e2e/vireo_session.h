// One run of the real vireo program inside a lab host, on a private X
// display, driven the way a person drives it: clicks on its controls, typed
// targets, keys in its menus and dialogs. Results are read back through the
// program's own clipboard export.
//
// The program is copied into a temporary folder of its own, so its INI file
// lives beside it there and a real user's settings are never touched. An
// installed program stays where it is and gets a temporary home instead.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

#include "lab_network.h"
#include "log_table.h"
#include "x_display.h"

namespace e2e {

// An installed program, run by an unprivileged user: whatever raw-socket
// rights it has come from the install step, and its INI file lives in that
// user's configuration folder.
struct InstalledProgram {
  std::filesystem::path executable;
  uid_t user;
  gid_t group;
};

// A control's box in the dialog units of the main window's layout.
struct DialogBox {
  int x, y, width, height;
};

class VireoSession {
 public:
  // Prepares the folder with the program (the one built here unless program
  // names another) and this INI text; Launch starts it.
  VireoSession(lab::Lab& lab, std::string host, XDisplay& display, const std::string& iniText,
               const std::filesystem::path& program = {});
  // The same for an installed program; the folder is the user's home.
  VireoSession(lab::Lab& lab, std::string host, XDisplay& display, const std::string& iniText,
               const InstalledProgram& installed);
  ~VireoSession();
  VireoSession(const VireoSession&) = delete;
  VireoSession& operator=(const VireoSession&) = delete;

  // Starts the program in the lab host and waits for its main window.
  void Launch();
  // Clicks "終 了" and waits for the program to end; its exit status.
  int Exit();
  // Waits for the program to end by itself; its exit status, -1 on timeout.
  int WaitForExit(std::chrono::milliseconds timeout);

  XWindow MainWindow() const;
  std::string IniText() const;
  int ProgramPid() const { return program_.Pid(); }
  // The program's own output so far (for failure messages).
  std::string ProgramOutput() const { return program_.Output(); }

  // Clicks the mode's button.
  void ChooseMode(Mode mode);
  // Clicks into the host box, replaces its text with target.
  void TypeTarget(const std::string& target);
  // Keys pressed with the keyboard focus where it is ("Tab End Up").
  void PressKeys(const std::string& keys);
  // Clicks into the host box, so that the keyboard focus is there.
  void FocusTarget();
  // Clicks the start button, which reads "停 止" during a run.
  void ClickStartStop();
  // Clicks the settings button, waits for the dialog titled title, presses
  // keys in it and waits until it has closed.
  void ChangeSettings(const std::string& title, const std::string& keys);
  // Opens the host box's list and chooses an entry with keys ("Home Return").
  void ChooseFromHistory(const std::string& keys);
  // Opens the interface list, types the start of an entry (the list's own
  // search) and takes it; `shown`, when given, sees the open list first.
  void ChooseInterface(const std::string& text, const std::function<void(const XWindow&)>& shown = {});

  // Waits until the run has ended (the log button then opens its menu),
  // copies the log to the clipboard and reads it back. Fails when a message
  // box appears instead.
  LogTable WaitAndExport(Mode mode, std::chrono::milliseconds timeout = std::chrono::seconds(30));

  // A PNG picture of the main window.
  void Capture(const std::filesystem::path& pngPath) const;

  // Waits for a window of the program other than the main window, whose
  // title starts with titlePrefix (any title when empty).
  XWindow WaitForOtherWindow(const std::string& titlePrefix, std::chrono::milliseconds timeout);
  // Waits until the main window is the program's only window; false when
  // another stayed open until the deadline.
  bool WaitForMainWindowAlone(std::chrono::milliseconds timeout);
  // Opens the log menu's "ファイルへ" and waits for the save dialog.
  XWindow OpenSaveDialog();

 private:
  // The centre of a control, in pixels from the window's top-left corner.
  std::pair<int, int> Centre(const DialogBox& box) const;
  void ClickControl(const DialogBox& box);
  bool OpenLogMenu(std::chrono::milliseconds timeout);

  lab::Lab& lab_;
  std::string host_;
  XDisplay& display_;
  std::filesystem::path folder_;
  std::filesystem::path executable_;
  std::filesystem::path iniPath_;
  std::optional<InstalledProgram> installed_;
  lab::Process program_;
  std::string mainId_;
  int charWidth_ = 0;   // the dialog font's average character width, in pixels
  int charHeight_ = 0;  // its height
};

}  // namespace e2e
