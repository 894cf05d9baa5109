#include "settings/settings_dialog.h"

#include "settings/spin_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vireo {
namespace {

constexpr int kPointSize = 10;

QString Name(const char* kind, int id) { return QString::fromLatin1(kind) + QString::number(id); }

}  // namespace

SettingsDialog::SettingsDialog(const SettingsStore& store, int templateNumber,
                               const QString& title, int widthDu, int heightDu, HelpRequest help,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      store_(store),
      templateNumber_(templateNumber),
      help_(std::move(help)),
      units_(DialogFont(kPointSize)) {
  setFont(DialogFont(kPointSize));
  setWindowTitle(title);
  setModal(true);
  setFixedSize(units_.X(widthDu), units_.Y(heightDu));
}

NumericField* SettingsDialog::AddField(int editId, QRect editDu, int spinId, QRect spinDu,
                                       int min, int max, std::vector<SpinAccel> accel,
                                       NumericField::TextSync sync, bool digitsOnly) {
  auto* field = new NumericField(this, min, max, std::move(accel), sync, digitsOnly);
  field->setObjectName(Name("field", editId));
  field->Edit()->setObjectName(Name("edit", editId));
  field->Edit()->setGeometry(Pixels(editDu));
  field->Spin()->setObjectName(Name("spin", spinId));
  field->Spin()->setGeometry(Pixels(spinDu));
  // A field that shows its own position is corrected when it is left; the
  // port fields have their own rule.
  if (sync == NumericField::TextSync::WritesText) {
    connect(field, &NumericField::focusLeft, field, [field] { ClampField(*field); });
  }
  return field;
}

QLabel* SettingsDialog::AddLabel(int id, const QString& text, Qt::Alignment align, QRect du) {
  auto* label = new QLabel(text, this);
  if (id != 0) label->setObjectName(Name("label", id));
  label->setAlignment(align | Qt::AlignVCenter);
  // The layout gives a label the height of its text line; centring it on
  // that line keeps the text level with the edit box beside it.
  QRect box = Pixels(du);
  box.adjust(0, -2, 0, 2);
  label->setGeometry(box);
  return label;
}

QLabel* SettingsDialog::AddSunkenText(int id, QRect du) {
  auto* text = new QLabel(this);
  text->setObjectName(Name("text", id));
  text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  text->setGeometry(Pixels(du));
  return text;
}

QCheckBox* SettingsDialog::AddCheckBox(int id, const QString& text, QRect du) {
  auto* box = new QCheckBox(text, this);
  box->setObjectName(Name("check", id));
  box->setGeometry(Pixels(du));
  return box;
}

QRadioButton* SettingsDialog::AddRadio(int id, const QString& text, QRect du) {
  auto* radio = new QRadioButton(text, this);
  radio->setObjectName(Name("radio", id));
  radio->setGeometry(Pixels(du));
  return radio;
}

QComboBox* SettingsDialog::AddList(int id, const QStringList& entries, QRect du) {
  auto* list = new QComboBox(this);
  list->setObjectName(Name("list", id));
  list->addItems(entries);
  list->setGeometry(Pixels(du));
  return list;
}

QGroupBox* SettingsDialog::AddGroup(const QString& title, QRect du) {
  auto* group = new QGroupBox(title, this);
  group->setGeometry(Pixels(du));
  group->setFocusPolicy(Qt::NoFocus);
  // The frame only surrounds its neighbours; it must not cover them.
  group->lower();
  return group;
}

QPushButton* SettingsDialog::AddButton(int id, const QString& text, QRect du) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(Name("button", id));
  button->setGeometry(Pixels(du));
  return button;
}

void SettingsDialog::AddStandardButtons(QRect okDu, QRect cancelDu, QRect defaultsDu,
                                        QRect helpDu, ButtonOrder order) {
  QPushButton* ok = AddButton(1, QStringLiteral("OK"), okDu);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &SettingsDialog::accept);
  const auto addCancel = [&] {
    connect(AddButton(2, QStringLiteral("キャンセル"), cancelDu), &QPushButton::clicked, this,
            &SettingsDialog::reject);
  };
  const auto addDefaults = [&] {
    connect(AddButton(10, QStringLiteral("標準設定"), defaultsDu), &QPushButton::clicked, this,
            &SettingsDialog::ShowDefaults);
  };
  if (order == ButtonOrder::DefaultsFirst) {
    addDefaults();
    addCancel();
  } else {
    addCancel();
    addDefaults();
  }
  connect(AddButton(57670, QStringLiteral("ヘルプ"), helpDu), &QPushButton::clicked, this,
          &SettingsDialog::RequestHelp);
}

void SettingsDialog::AddAddressFamilyRow(const SettingKey& key, QRect labelDu, QRect listDu) {
  // In the order of the key's values.
  family_ = AddList(kAddressFamilyId,
                    {QStringLiteral("IPv4 優先"), QStringLiteral("IPv6 優先"),
                     QStringLiteral("IPv4 のみ"), QStringLiteral("IPv6 のみ")},
                    listDu);
  AddLabel(kAddressFamilyId, QStringLiteral("IP バージョン ："), Qt::AlignRight, labelDu);
  familyKey_ = &key;
  ShowStored(*family_, ReadKey(key));
}

void SettingsDialog::ShowStored(NumericField& field, int value) {
  field.SetPosition(value);
  field.SetText(QString::number(value));
}

void SettingsDialog::ShowStored(QComboBox& list, int index) {
  list.setCurrentIndex(index >= 0 && index < list.count() ? index : -1);
}

void SettingsDialog::ShowDefaults() {
  RestoreDefaults();
  if (family_ != nullptr) family_->setCurrentIndex(familyKey_->defaultValue);
}

void SettingsDialog::WriteKey(const SettingKey& key, int value) {
  section_ = key.section;
  pending_.emplace_back(std::string(key.key), std::to_string(value));
}

void SettingsDialog::accept() {
  pending_.clear();
  Save();
  if (family_ != nullptr) WriteKey(*familyKey_, family_->currentIndex());
  if (!pending_.empty()) store_.WriteStrings(section_, pending_);
  pending_.clear();
  QDialog::accept();
}

void SettingsDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    RequestHelp();
    return;
  }
  QDialog::keyPressEvent(event);
}

void SettingsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The first field opens with the focus and its text selected, so typing
  // replaces the value.
  if (focusWidget() != nullptr) return;
  for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->isEnabled()) {
      edit->setFocus(Qt::TabFocusReason);
      edit->selectAll();
      break;
    }
  }
}

void SettingsDialog::RequestHelp() {
  if (help_) help_(HelpTopic());
}

}  // namespace vireo
