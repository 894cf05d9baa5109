#pragma once

#include "settings/field_rules.h"
#include "settings/help_request.h"
#include "settings/numeric_field.h"
#include "settings/setting_keys.h"
#include "settings/settings_store.h"
#include "layout/dialog_units.h"

#include <QDialog>

#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// What the four settings dialogs share: the fixed layout in dialog units, the
// OK / cancel / defaults / help buttons, and the rule that only OK writes.
// Controls are created in layout order, which is also their tab order, and
// carry their layout id in the object name ("edit1009", "check1028", ...).
namespace vireo {

class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  int HelpTopic() const { return kDialogHelpBase + templateNumber_; }
  // The address family list and its label: "list1060", "label1060".
  static constexpr int kAddressFamilyId = 1060;

  void accept() override;

 protected:
  SettingsDialog(const SettingsStore& store, int templateNumber, const QString& title,
                 int widthDu, int heightDu, HelpRequest help, QWidget* parent);

  int ReadKey(const SettingKey& key) const { return store_.Read(key); }
  // Kept until OK has gathered every key, which then go into the file in
  // one rewrite: a failure or crash never leaves half a section saved.
  void WriteKey(const SettingKey& key, int value);

  NumericField* AddField(int editId, QRect editDu, int spinId, QRect spinDu, int min, int max,
                         std::vector<SpinAccel> accel,
                         NumericField::TextSync sync = NumericField::TextSync::WritesText,
                         bool digitsOnly = false);
  // A field that holds the key to its range.
  NumericField* AddField(int editId, QRect editDu, int spinId, QRect spinDu, const SettingKey& key,
                         std::vector<SpinAccel> accel,
                         NumericField::TextSync sync = NumericField::TextSync::WritesText,
                         bool digitsOnly = false) {
    return AddField(editId, editDu, spinId, spinDu, key.minimum, key.maximum, std::move(accel),
                    sync, digitsOnly);
  }
  QLabel* AddLabel(int id, const QString& text, Qt::Alignment align, QRect du);
  QLabel* AddSunkenText(int id, QRect du);
  QCheckBox* AddCheckBox(int id, const QString& text, QRect du);
  QRadioButton* AddRadio(int id, const QString& text, QRect du);
  QComboBox* AddList(int id, const QStringList& entries, QRect du);
  QGroupBox* AddGroup(const QString& title, QRect du);
  QPushButton* AddButton(int id, const QString& text, QRect du);
  // The labelled list of which family a host name resolves to, for the
  // section's `key`, shown as stored. It is set to its default with the
  // other controls and saved after them; the caller places it where Tab
  // reaches it.
  void AddAddressFamilyRow(const SettingKey& key, QRect labelDu, QRect listDu);
  // Layouts differ in whether the defaults button comes before cancel.
  enum class ButtonOrder { CancelFirst, DefaultsFirst };
  // OK, cancel, defaults and help, at their places in the layout and in its
  // order.
  void AddStandardButtons(QRect okDu, QRect cancelDu, QRect defaultsDu, QRect helpDu,
                          ButtonOrder order = ButtonOrder::CancelFirst);

  // Shows a stored value: the spin goes to the nearest bound at once, the
  // edit box shows the number as stored until the user corrects it.
  static void ShowStored(NumericField& field, int value);
  // Selects a stored index; one the list does not have selects nothing.
  static void ShowStored(QComboBox& list, int index);

  virtual void RestoreDefaults() = 0;
  // Writes every key of the section, changed or not.
  virtual void Save() = 0;

  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QRect Pixels(QRect du) const { return units_.Rect(du.x(), du.y(), du.width(), du.height()); }
  void RequestHelp();
  void ShowDefaults();

  const SettingsStore& store_;
  int templateNumber_;
  HelpRequest help_;
  DialogUnits units_;
  const SettingKey* familyKey_ = nullptr;
  QComboBox* family_ = nullptr;
  std::string_view section_;
  std::vector<std::pair<std::string, std::string>> pending_;
};

}  // namespace vireo
