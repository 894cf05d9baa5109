#pragma once

#include <QDialog>
#include <QPointer>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "report/run_record.h"
#include "report/target_resolution.h"
#include "settings/settings_store.h"
#include "ui/main_tool_factory.h"
#include "ui/main_window_actions.h"
#include "workers/lamp_id.h"
#include "workers/lookup_service.h"
#include "workers/thread_queue.h"
#include "workers/tool_window.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The main window: five modes, the target inputs, the start/stop button, the
// activity lamps, the result list and the status line. It starts one tool
// thread at a time and is the window that thread reports to.
namespace vireo {

class HelpHost;
class InterfaceComboBox;
class Lamp;
class LogExportServices;
class ResultListView;

class CVireoDlg : public QDialog, public ToolWindow, public MainWindowActions {
  Q_OBJECT

 public:
  // Ids of the controls, as the layout numbers them.
  enum ControlId : int {
    kExitButton = 1,
    kResultList = 1000,
    kHostCombo = 1001,
    kStartButton = 1002,
    kMaskCombo = 1003,
    kInterfaceCombo = 1009,
    kNetworkEdit = 1037,
    kTargetLabel = 1038,
    kMaskLabel = 1039,
    kInterfaceLabel = 1040,
    kHelpButton = 1043,
    kLogButton = 1050,
    kSettingsButton = 1051,
    kStatusLine = 1057,
  };
  // The lamps' controls, kLampNameLookup's first, in the order of their ids.
  static constexpr int kFirstLamp = 1017;

  // The resolver serves the window's lookups; tests give a scripted one.
  CVireoDlg(SettingsStore& settings, ToolFactory tools,
            std::shared_ptr<Resolver> resolver = std::make_shared<SystemResolver>(),
            QWidget* parent = nullptr);
  ~CVireoDlg() override;

  // ToolWindow: called from tool threads (or, in tests, from this thread).
  void PostToolRow(uint32_t threadId, std::unique_ptr<ResultRow> row) override;
  void PostToolEnd(uint32_t threadId, int32_t result) override;
  void PostToolStatus(uint32_t threadId, const std::string& text) override;
  void NotifyLamp(uint32_t threadId, int lamp, int state) override;
  int32_t RequestHostByName(uint32_t threadId, const char* name) override;
  int32_t RequestHostByAddr(uint32_t threadId, const IpAddress& address) override;
  int32_t RequestServiceByPort(uint32_t threadId, uint16_t port, bool tcp) override;
  int32_t PollHostResult(uint32_t threadId, const HostEntry** entry) override;
  int32_t PollServiceResult(uint32_t threadId, const ServiceEntry** entry) override;
  bool AskYesNo(uint32_t threadId, int32_t messageId, int32_t reasonId) override;
  LookupSignal& LookupCompletions() override;

  // MainWindowActions, and the run control.
  bool RunActive() const override { return runningThreadId_ != 0; }
  const RunRecord& LastRun() const { return run_; }  // what the exports record
  ToolMode CurrentMode() const override { return mode_; }
  void SwitchMode(ToolMode mode) override;
  void SetHostText(const QString& text) override;
  void StartRun() override;
  SettingsStore& Settings() override { return settings_; }
  void RequestStop();
  void FinishRun(int32_t result);
  void ShowSettings();
  void RememberInput(const QString& text);

  // WM_TOOL_ROW and WM_TOOL_LAMP as the window thread handles them; the
  // lamp answers 1 when handled, 0 for a number that is no LampId.
  void HandleToolRow(const ResultRow& row);
  int HandleToolLamp(int lamp, int state);

  uint32_t RunningThreadId() const { return runningThreadId_; }
  QWidget* Control(int id) const;
  QPushButton* ModeButton(ToolMode mode) const;
  ResultListView* ResultList() const { return list_; }
  Lamp* LampControl(int lamp) const;
  HelpHost& Help() const { return *help_; }
  // The window's own system menu, built for its current state.
  std::unique_ptr<QMenu> BuildSystemMenu();
  void ShowSystemMenu(const QPoint& globalPos);
  void ShowAboutBox();
  void ShowHelpMenu();

 public slots:
  void done(int result) override;
  void reject() override;
  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // The subnet masks of the host search's list, and the entry that asks the
  // network instead.
  static constexpr const char* kMaskChoices[] = {
      "255.255.252.0",   "255.255.254.0",   "255.255.255.0",   "255.255.255.128", "255.255.255.192",
      "255.255.255.224", "255.255.255.240", "255.255.255.248", "255.255.255.252"};
  static constexpr const char* kAutoMask = "自動取得";

  // Construction (cvireo_dlg.cpp).
  void CreateControls();
  void LayOutListAndStatus();
  void RestorePlacement();
  void SavePlacement();
  void ApplyHostForm(int hostForm);
  // Which inputs take input follows from the mode and whether a run is active.
  void UpdateInputs();
  void ShowModeImages();

  // Runs fn on the window thread and waits for its value; directly when the
  // caller is the window thread.
  template <typename Fn>
  auto OnWindowThread(Fn fn) -> decltype(fn());

  SettingsStore& settings_;
  ToolFactory tools_;
  LookupService lookups_;
  std::unique_ptr<HelpHost> help_;
  std::unique_ptr<LogExportServices> logServices_;

  ToolMode mode_ = static_cast<ToolMode>(0);
  RunRecord run_;  // the last run beside its rows, for the CSV and JSON exports
  TargetResolution resolution_;
  uint32_t runningThreadId_ = 0;
  std::shared_ptr<ThreadQueue> runningQueue_;  // where the stop request goes
  uint32_t rowsOwner_ = 0;  // the tool whose rows the list shows; 0 after a mode switch
  bool runQueriesMask_ = false;  // the running host search asks the target for its mask
  QString runNote_;              // the running tool's note for the status line
  std::optional<int> maskBeforeRun_;  // the mask list's entry while a typed prefix shows
  bool closePending_ = false;                  // closed during a run: close at its end
  bool firstShow_ = true;
  bool fullIconPending_ = true;  // the icon's small sizes only, until the first paint

  std::map<int, QWidget*> controls_;
  std::map<int, QPushButton*> modeButtons_;
  QButtonGroup* modeGroup_ = nullptr;
  QComboBox* hostCombo_ = nullptr;
  QLineEdit* networkEdit_ = nullptr;
  QComboBox* maskCombo_ = nullptr;
  InterfaceComboBox* interfaceCombo_ = nullptr;
  QLabel* targetLabel_ = nullptr;
  QLabel* maskLabel_ = nullptr;
  QLabel* statusLine_ = nullptr;
  QPushButton* startButton_ = nullptr;
  QPushButton* settingsButton_ = nullptr;
  QPushButton* logButton_ = nullptr;
  QPushButton* exitButton_ = nullptr;
  QPushButton* helpButton_ = nullptr;
  ResultListView* list_ = nullptr;
  std::array<Lamp*, kLampCount> lamps_{};  // by LampId, kLampNameLookup's first
};

}  // namespace vireo
