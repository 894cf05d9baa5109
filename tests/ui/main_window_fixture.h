#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "settings/beep.h"
#include "ui/cvireo_dlg.h"
#include "ui/main_message.h"
#include "ui/result_list_view.h"
#include "workers/scripted_tool.h"
#include "workers/tool_thread.h"

namespace vireo::testing {

// Runs the window's event loop until the condition holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
  if (condition()) return true;
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (condition()) loop.quit();
  });
  check.start(5);
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
  return condition();
}

// Acts on the dialog that the next call runs modally, once it is open.
inline void OnModalDialog(std::function<void(QDialog&)> act) {
  QTimer::singleShot(0, [act] {
    WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      ADD_FAILURE() << "no modal dialog opened";
      return;
    }
    act(*dialog);
  });
}

// A one-shot gate a test opens to let a scripted tool go on.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// The main window on a fresh INI file, with beeps and message boxes
// recorded instead of sounded and shown.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    settings_ = std::make_unique<SettingsStore>(dir_.filePath("vireo.INI").toStdString());
    settings_->WriteInt("Interface", "ecf", 1);  // no help window unless a test wants it
    previousBeep_ = SetBeepFunction([this] { ++beeps_; });
    previousMessage_ = SetMessageFunction([this](QWidget*, MessageKind, const QString& text) {
      messages_.push_back(text);
      return true;
    });
  }

  void TearDown() override {
    if (window_) {
      // A test that leaves a run behind must not leave its thread reporting
      // to a window that is gone.
      if (window_->RunActive()) {
        window_->RequestStop();
        WaitUntil([&] { return !window_->RunActive(); });
      }
      window_.reset();
    }
    SetBeepFunction(previousBeep_);
    SetMessageFunction(previousMessage_);
  }

  CVireoDlg& Window(std::shared_ptr<Resolver> resolver = std::make_shared<SystemResolver>()) {
    if (!window_) {
      window_ = std::make_unique<CVireoDlg>(
          *settings_,
          [this](const SettingsStore&, const ToolParameters& parameters) -> CToolThread* {
            started_.push_back(parameters);
            return script_ ? new ScriptedTool(script_) : nullptr;
          },
          std::move(resolver));
      window_->show();
      window_->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    return *window_;
  }

  template <typename T = QWidget>
  T* Control(int id) {
    return qobject_cast<T*>(Window().Control(id));
  }

  QPushButton* StartButton() { return Control<QPushButton>(CVireoDlg::kStartButton); }
  QComboBox* HostCombo() { return Control<QComboBox>(CVireoDlg::kHostCombo); }
  QString Status() { return Control<QLabel>(CVireoDlg::kStatusLine)->text(); }

  // Starts a run of the script on `target` and waits until the window is
  // running it.
  void StartScript(ScriptedTool::Script script, const QString& target = "198.18.2.2") {
    script_ = std::move(script);
    Window().SetHostText(target);
    Window().StartRun();
  }

  bool WaitForIdle(int timeoutMs = 10000) {
    return WaitUntil([&] { return !Window().RunActive(); }, timeoutMs);
  }

  QTemporaryDir dir_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<CVireoDlg> window_;
  ScriptedTool::Script script_;
  std::vector<ToolParameters> started_;
  int beeps_ = 0;
  std::vector<QString> messages_;
  std::function<void()> previousBeep_;
  MessageFunction previousMessage_;
};

}  // namespace vireo::testing
