#pragma once

#include <QString>

#include "settings/settings_store.h"
#include "workers/tool_mode.h"

// What the result list's row menu and the log export need from the main
// window. The dialog implements it; tests drive the components with a fake.
namespace vireo {

class MainWindowActions {
 public:
  virtual ~MainWindowActions() = default;

  // A tool thread is running (the running thread id is not 0).
  virtual bool RunActive() const = 0;
  virtual ToolMode CurrentMode() const = 0;
  // Re-dresses the window for the mode; empties the list and the store.
  virtual void SwitchMode(ToolMode mode) = 0;
  // Puts the text into the host combo box's edit field.
  virtual void SetHostText(const QString& text) = 0;
  // Same as pressing the start button while idle.
  virtual void StartRun() = 0;
  virtual SettingsStore& Settings() = 0;
};

}  // namespace vireo
