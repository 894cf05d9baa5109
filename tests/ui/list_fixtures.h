#pragma once

#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "text/cp932.h"
#include "ui/main_window_actions.h"
#include "ui/result_list_view.h"
#include "workers/result_row.h"

namespace vireo::testing {

// A row as a tool thread would post it, from UTF-8 texts.
inline ResultRow MakeRow(int state, std::initializer_list<const char*> texts) {
  ResultRow row;
  row.state = state;
  int column = 0;
  for (const char* text : texts) {
    const std::string cp932 = Utf8ToCp932(text);
    const std::string_view cut = CutCp932(cp932, ResultRow::Room(column, cp932));
    std::copy(cut.begin(), cut.end(), row.Column(column));
    ++column;
  }
  return row;
}

inline std::string Cp(const char* utf8) { return Utf8ToCp932(utf8); }

// The main window as the row menu and the list see it; it records what the
// commands ask of it, with the "HostForm" value at the time of the switch.
class FakeMainWindow : public MainWindowActions {
 public:
  FakeMainWindow() : settings_(std::filesystem::path(dir_.path().toStdString()) / "vireo.INI") {}

  bool RunActive() const override { return running; }
  ToolMode CurrentMode() const override { return mode; }
  void SwitchMode(ToolMode newMode) override {
    calls.push_back("SwitchMode " + std::to_string(newMode) + " HostForm=" +
                    std::to_string(settings_.ReadInt("MltPingSettings", "HostForm", -1)));
    mode = newMode;
    if (list != nullptr) list->SetColumns(newMode);
  }
  void SetHostText(const QString& text) override { calls.push_back("SetHostText " + text.toStdString()); }
  void StartRun() override { calls.push_back("StartRun"); }
  SettingsStore& Settings() override { return settings_; }

  bool running = false;
  ToolMode mode = kConnectionTest;
  ResultListView* list = nullptr;
  std::vector<std::string> calls;

 private:
  QTemporaryDir dir_;
  SettingsStore settings_;
};

}  // namespace vireo::testing
