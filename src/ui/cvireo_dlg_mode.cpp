// Mode switching, the inputs per mode, the settings button and the history.
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <iterator>

#include "layout/dialog_units.h"
#include "settings/setting_keys.h"
#include "settings/settings_launchers.h"
#include "ui/cvireo_dlg.h"
#include "ui/help_host.h"
#include "ui/images.h"
#include "ui/input_history.h"
#include "ui/main_interface_combo.h"
#include "ui/mode_record.h"
#include "ui/result_list_view.h"

namespace vireo {
namespace {


int ReadHostForm(const SettingsStore& settings) {
  return settings.Read(mlt_ping_settings::kHostForm);
}

}  // namespace

void CVireoDlg::SwitchMode(ToolMode mode) {
  const ModeRecord& record = RecordOf(mode);
  const bool networkForm = record.maskInput && ReadHostForm(settings_) == 0;
  QWidget* focusTarget = networkForm ? static_cast<QWidget*>(networkEdit_) : hostCombo_;
  focusTarget->setFocus();
  if (mode == mode_) {
    // A click on the current mode's button must leave it pressed.
    modeButtons_[mode]->setChecked(true);
    return;
  }
  if (RunActive()) {
    RequestStop();
    // Rows still on their way belong to the old mode's columns.
    rowsOwner_ = 0;
  }
  mode_ = mode;
  modeButtons_[mode]->setChecked(true);
  ShowModeImages();
  setWindowTitle(QStringLiteral("Vireo - ") + record.caption);

  statusLine_->clear();
  statusLine_->setToolTip(QString());
  // The widths are measured in the list's own font, not the dialog's.
  list_->SetColumns(mode);
  logButton_->setEnabled(false);

  targetLabel_->setText(QStringLiteral("ホスト名・IPアドレス"));
  hostCombo_->show();
  networkEdit_->hide();
  if (record.maskInput) {
    ApplyHostForm(ReadHostForm(settings_));
  } else {
    maskCombo_->setCurrentIndex(-1);
  }
  UpdateInputs();

  // Rewriting the file with the value it holds would only cost the start-up
  // a flushed save.
  if (settings_.ReadString("InterFace", "Mode", "") != std::to_string(mode)) {
    settings_.WriteInt("InterFace", "Mode", mode);
  }
  focusTarget->setFocus();
}

void CVireoDlg::ApplyHostForm(int hostForm) {
  const bool networkForm = hostForm == 0;
  targetLabel_->setText(networkForm ? QStringLiteral("ネットワークアドレス")
                                    : QStringLiteral("ホスト名・IPアドレス"));
  hostCombo_->setVisible(!networkForm);
  networkEdit_->setVisible(networkForm);
  // The entry-count rule keeps "自動取得" from ever appearing twice.
  const int templateMasks = static_cast<int>(std::size(kMaskChoices));
  if (networkForm) {
    if (maskCombo_->count() == templateMasks + 1) maskCombo_->removeItem(0);
    maskCombo_->setCurrentIndex(-1);
  } else {
    if (maskCombo_->count() == templateMasks) maskCombo_->insertItem(0, QString::fromUtf8(kAutoMask));
    maskCombo_->setCurrentIndex(0);
  }
}

void CVireoDlg::UpdateInputs() {
  const bool idle = !RunActive();
  for (QWidget* input : {static_cast<QWidget*>(hostCombo_), static_cast<QWidget*>(networkEdit_),
                         static_cast<QWidget*>(exitButton_)}) {
    input->setEnabled(idle);
  }
  const ModeRecord& record = RecordOf(mode_);
  interfaceCombo_->setEnabled(idle && record.interfaceInput);
  settingsButton_->setEnabled(idle && !record.settings.empty());
  maskCombo_->setEnabled(idle && record.maskInput);
  maskLabel_->setEnabled(record.maskInput);
}

void CVireoDlg::ShowModeImages() {
  for (auto& [id, button] : modeButtons_) {
    const bool selected = id == mode_;
    // Replaced only when it differs, so an unchanged button does not flicker.
    if (button->property("selectedImage").isValid() &&
        button->property("selectedImage").toBool() == selected) {
      continue;
    }
    button->setProperty("selectedImage", selected);
    button->setIcon(ModeButtonIcon(static_cast<ToolMode>(id), selected));
  }
}

void CVireoDlg::ShowSettings() {
  const HelpRequest help = [this](int topic) { help_->ShowTopic(topic); };
  const ModeRecord& record = RecordOf(mode_);
  if (!record.settings.empty()) {
    const int before = ReadHostForm(settings_);
    ShowSectionSettings(this, settings_, record.settings.front().section, help);
    const int after = ReadHostForm(settings_);
    if (record.maskInput && after != before) ApplyHostForm(after);
  }
  if (!hostCombo_->isHidden()) {
    hostCombo_->setFocus();
  } else if (!networkEdit_->isHidden()) {
    networkEdit_->setFocus();
  }
}

void CVireoDlg::SetHostText(const QString& text) { hostCombo_->setEditText(text); }

void CVireoDlg::RememberInput(const QString& text) {
  QStringList history;
  for (int i = 0; i < hostCombo_->count(); ++i) history.append(hostCombo_->itemText(i));
  history = RememberedHistory(history, text);
  hostCombo_->clear();
  hostCombo_->addItems(history);
  hostCombo_->setEditText(text);
  SaveInputHistory(settings_, history);
}

}  // namespace vireo
