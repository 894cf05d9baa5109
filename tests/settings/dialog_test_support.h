#pragma once

#include "settings/beep.h"
#include "settings/numeric_field.h"
#include "settings/settings_dialog.h"
#include "settings/settings_store.h"
#include "temp_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A settings file in a fresh folder, the beeps counted, and helpers that
// work a dialog the way a user does: focus, typing, Tab, clicks.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vireo::SetBeepFunction([this] { ++beeps_; });
  }
  void TearDown() override { vireo::SetBeepFunction({}); }

  template <class Dialog>
  std::unique_ptr<Dialog> Open() {
    auto dialog = std::make_unique<Dialog>(store_, [this](int topic) { helpTopics_.push_back(topic); });
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return dialog;
  }

  static QLineEdit* Edit(QWidget* dialog, int id) { return Find<QLineEdit>(dialog, "edit", id); }
  static vireo::NumericField* Field(QWidget* dialog, int id) {
    return Find<vireo::NumericField>(dialog, "field", id);
  }
  static QCheckBox* Check(QWidget* dialog, int id) { return Find<QCheckBox>(dialog, "check", id); }
  static QRadioButton* Radio(QWidget* dialog, int id) { return Find<QRadioButton>(dialog, "radio", id); }
  static QComboBox* List(QWidget* dialog, int id) { return Find<QComboBox>(dialog, "list", id); }
  static QPushButton* Button(QWidget* dialog, int id) { return Find<QPushButton>(dialog, "button", id); }
  static QLabel* Label(QWidget* dialog, int id) {
    QLabel* label = dialog->findChild<QLabel*>(QStringLiteral("label%1").arg(id));
    return label ? label : Find<QLabel>(dialog, "text", id);
  }

  // Types into a field (replacing its text) and leaves it with Tab.
  static void TypeAndLeave(QLineEdit* edit, const QString& text) {
    TypeInto(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
  }
  static void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  std::string FileText() const { return ReadText(file_); }

  TempFolder folder_;
  std::filesystem::path file_ = folder_ / "vireo.INI";
  vireo::SettingsStore store_{file_};
  int beeps_ = 0;
  std::vector<int> helpTopics_;

 private:
  template <class T>
  static T* Find(QWidget* dialog, const char* kind, int id) {
    T* found = dialog->findChild<T*>(QString::fromLatin1(kind) + QString::number(id));
    EXPECT_NE(found, nullptr) << kind << id;
    return found;
  }
};
