// Run control and the window's side of the tool-thread protocol.
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "net/ipv4_address.h"
#include "net/result_code.h"
#include "net/local_interfaces.h"
#include "report/ping_summary.h"
#include "report/run_settings.h"
#include "settings/beep.h"
#include "tools/host_search_target.h"
#include "tools/target_rules.h"
#include "ui/cvireo_dlg.h"
#include "ui/main_interface_combo.h"
#include "ui/main_message.h"
#include "ui/main_window_statistics.h"
#include "ui/mode_record.h"
#include "ui/normalize_target.h"
#include "ui/result_list_view.h"
#include "ui/lamp.h"
#include "workers/probe_total.h"

namespace vireo {

template <typename Fn>
auto CVireoDlg::OnWindowThread(Fn fn) -> decltype(fn()) {
  // A blocking call from the window thread to itself would never return.
  if (QThread::currentThread() == thread()) return fn();
  decltype(fn()) result{};
  QMetaObject::invokeMethod(this, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
  return result;
}

void CVireoDlg::PostToolRow(uint32_t threadId, std::unique_ptr<ResultRow> row) {
  std::shared_ptr<ResultRow> posted(row.release());
  QMetaObject::invokeMethod(
      this,
      [this, threadId, posted] {
        if (threadId == rowsOwner_) HandleToolRow(*posted);
      },
      Qt::QueuedConnection);
}

void CVireoDlg::PostToolEnd(uint32_t, int32_t result) {
  QMetaObject::invokeMethod(this, [this, result] { FinishRun(result); }, Qt::QueuedConnection);
}

void CVireoDlg::PostToolStatus(uint32_t threadId, const std::string& text) {
  const QString note = QString::fromStdString(text);
  QMetaObject::invokeMethod(
      this,
      [this, threadId, note] {
        if (threadId != rowsOwner_) return;
        runNote_ = note;
        statusLine_->setText(note);
      },
      Qt::QueuedConnection);
}

void CVireoDlg::NotifyLamp(uint32_t, int lamp, int state) {
  QMetaObject::invokeMethod(this, [this, lamp, state] { HandleToolLamp(lamp, state); },
                            Qt::QueuedConnection);
}

int32_t CVireoDlg::RequestHostByName(uint32_t, const char* name) {
  return OnWindowThread([&] {
    resolution_.NoteRequest(true);
    return lookups_.RequestHostByName(name);
  });
}

int32_t CVireoDlg::RequestHostByAddr(uint32_t, const IpAddress& address) {
  return OnWindowThread([&] {
    resolution_.NoteRequest(false);
    return lookups_.RequestHostByAddr(address);
  });
}

int32_t CVireoDlg::RequestServiceByPort(uint32_t, uint16_t port, bool tcp) {
  return OnWindowThread([&] { return lookups_.RequestServiceByPort(port, tcp); });
}

int32_t CVireoDlg::PollHostResult(uint32_t, const HostEntry** entry) {
  return OnWindowThread([&] {
    const int32_t result = lookups_.PollHost(entry);
    resolution_.NotePoll(result, *entry);
    return result;
  });
}

int32_t CVireoDlg::PollServiceResult(uint32_t, const ServiceEntry** entry) {
  return OnWindowThread([&] { return lookups_.PollService(entry); });
}

bool CVireoDlg::AskYesNo(uint32_t, int32_t messageId, int32_t reasonId) {
  return OnWindowThread([&] { return AskMessageId(this, messageId, reasonId); });
}

LookupSignal& CVireoDlg::LookupCompletions() { return lookups_.Completions(); }

void CVireoDlg::HandleToolRow(const ResultRow& row) { list_->AppendRow(row, mode_); }

int CVireoDlg::HandleToolLamp(int lamp, int state) {
  Lamp* control = LampControl(lamp);
  if (control == nullptr) return 0;
  control->SetLit(state != 0);
  return 1;
}

void CVireoDlg::StartRun() {
  if (RunActive()) {
    RequestStop();
    return;
  }
  const ModeRecord& record = RecordOf(mode_);
  ToolParameters parameters;
  parameters.mode = mode_;
  parameters.subnetMask = 0;
  if (record.interfaceInput) parameters.interfaceAddress = interfaceCombo_->Chosen();
  if (record.maskInput) {
    const QString mask = maskCombo_->currentText();
    if (mask.isEmpty()) {
      SoundBeep();
      return;
    }
    if (mask != QString::fromUtf8(kAutoMask)) {
      parameters.subnetMask = ParseDottedAddress(mask.toStdString());
    }
  }
  QString target;
  if (!hostCombo_->isHidden()) {
    target = hostCombo_->currentText();
  } else if (!networkEdit_->isHidden()) {
    target = networkEdit_->text();
  }
  // The host search takes "ADDRESS/PREFIX" whole; elsewhere a slash starts a URL's path.
  target = NormalizeTarget(target, record.maskInput);
  if (target.isEmpty()) {
    SoundBeep();
    return;
  }
  const TargetCheck check = CheckTypedTarget(target.toStdString(), record.maskInput);
  if (check.result != 0) {
    ShowMessageId(this, check.result);
    return;
  }
  if (!hostCombo_->isHidden()) RememberInput(target);
  parameters.target = check.target;

  CToolThread* tool = tools_(settings_, parameters);
  if (tool == nullptr) {
    ShowMessageId(this, kResultOutOfMemory);
    return;
  }
  tool->SetOwner(this);
  if (!tool->CreateSuspended()) {
    delete tool;
    ShowMessageId(this, kResultThreadStartFailed);
    return;
  }
  runningThreadId_ = tool->ThreadId();
  runningQueue_ = tool->Queue();
  const std::optional<SlashForm> prefixed =
      record.maskInput ? SplitSlashForm(parameters.target) : std::nullopt;
  runQueriesMask_ = record.maskInput && parameters.subnetMask == 0 && !prefixed;
  rowsOwner_ = runningThreadId_;
  run_ = RunRecord{};
  run_.mode = mode_;
  run_.target = parameters.target;
  // A typed prefix is the mask the sweep uses, whatever the list said.
  const bool prefixSetsMask = prefixed && prefixed->prefix >= 0;
  const std::optional<std::string> engineMask =
      record.maskInput ? EngineMaskText(parameters.target) : std::nullopt;
  // The mask list and its query are IPv4's.
  runQueriesMask_ = runQueriesMask_ && !engineMask;
  run_.settings = SettingsUsed(mode_, settings_,
                               prefixSetsMask ? PrefixMask(prefixed->prefix) : parameters.subnetMask,
                               engineMask);
  run_.sockets = ProbeSocketsFor(mode_, settings_, parameters.interfaceAddress);
  run_.sourceAddress = parameters.interfaceAddress;  // the choice; the route's at the end
  run_.started = TimestampNow();
  resolution_.Reset(FamilyForSource(AddressFamilyFor(mode_, settings_), parameters.interfaceAddress));
  runNote_.clear();
  maskBeforeRun_.reset();
  if (prefixSetsMask) {
    // The list holds exactly the prefixes a sweep takes; the run's own shows.
    const int entry =
        maskCombo_->findText(QString::fromStdString(FormatDottedAddress(PrefixMask(prefixed->prefix))));
    if (entry >= 0) {
      maskBeforeRun_ = maskCombo_->currentIndex();
      maskCombo_->setCurrentIndex(entry);
    }
  }

  startButton_->setText(QStringLiteral("停 止"));
  startButton_->setFocus();
  UpdateInputs();
  list_->ClearRows();
  statusLine_->clear();
  statusLine_->setToolTip(QString());
  logButton_->setEnabled(false);
  list_->UpdateCursor();
  tool->Resume();
}

void CVireoDlg::RequestStop() {
  if (runningQueue_) runningQueue_->PostQuit();
  startButton_->setEnabled(false);
}

void CVireoDlg::FinishRun(int32_t result) {
  runningThreadId_ = 0;
  runningQueue_.reset();
  rowsOwner_ = 0;
  run_.finished = TimestampNow();
  run_.result = result;
  run_.probeTotal = ProbeTotal.load();
  run_.resolved = resolution_.Resolved(run_.target);
  const ModeRecord& record = RecordOf(mode_);
  if (record.interfaceInput) {
    const InterfaceAddress source = SourceFor(run_.resolved.value_or(IpAddress()), run_.sourceAddress);
    run_.sourceAddress = source.address;
    run_.sourceInterface = source.interface;
  }
  if (result != 0 && result != kResultStopped) {
    ShowRunError(this, result, MissingRightOf(runQueriesMask_, run_.sockets != SocketKind::kNone));
  } else if (record.sorted) {
    list_->ResetSortColumn();
    list_->SortRows(0);
  }
  if (maskBeforeRun_) {
    maskCombo_->setCurrentIndex(*maskBeforeRun_);
    maskBeforeRun_.reset();
  }
  if (list_->RowCount() > 0) {
    const ShownRows rows{list_->RowCount(),
                         [this](int row) { return list_->Model().ShownRow(row).state; },
                         [this](int row, int column) { return list_->CellText(row, column); }};
    QString summary = RunStatisticsText(mode_, rows, ProbeTotal.load());
    if (record.pingFigures) {
      const ResultStore& store = list_->Store();
      summary += QString::fromStdString(LossAndJitterText(
          SummarizePing({store.begin(), store.end()}, run_.probeTotal, result == 0)));
    }
    // The run's note, if any, stays beside the summary.
    if (!runNote_.isEmpty()) summary += QStringLiteral("  ") + runNote_;
    statusLine_->setText(summary);
    // The line is as wide as the window; a long one is read in full here.
    statusLine_->setToolTip(summary);
    list_->scrollToTop();
    logButton_->setEnabled(true);
  }
  if (result == 0) SoundBeep();

  startButton_->setEnabled(true);
  startButton_->setFocus();
  startButton_->setText(QStringLiteral("開 始"));
  UpdateInputs();
  list_->UpdateCursor();
  if (closePending_) {
    closePending_ = false;
    close();
  }
}

}  // namespace vireo
