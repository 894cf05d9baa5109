#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "ui/log_export.h"

namespace vireo::testing {
namespace {

// Acts on each modal window once it is shown. Windows still open at the
// deadline are reported and closed, so a test fails instead of hanging.
class ModalDriver : public QObject {
 public:
  explicit ModalDriver(std::function<void(QWidget*)> act) : act_(std::move(act)) {
    qApp->installEventFilter(this);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [] {
      for (int open = 0; open < 5 && QApplication::activeModalWidget() != nullptr; ++open) {
        QWidget* modal = QApplication::activeModalWidget();
        ADD_FAILURE() << "modal window left open: " << modal->metaObject()->className();
        modal->close();
      }
    });
    deadline_.start(10000);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow() && widget->isModal()) {
        // Queued, so that the window's own modal loop is running when it is driven.
        QMetaObject::invokeMethod(
            this, [this, shown = QPointer<QWidget>(widget)] { if (shown) act_(shown); },
            Qt::QueuedConnection);
      }
    }
    return false;
  }

 private:
  std::function<void(QWidget*)> act_;
  QTimer deadline_;
};

TEST(SaveDialogTest, OffersBothFiltersAddsTxtAndConfirmsOverwriting) {
  QTemporaryDir dir;
  const QString existing = dir.filePath("old.txt");
  {
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QStringList filters;
  QString suffix;
  QString question;
  ModalDriver driver([&](QWidget* modal) {
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      filters = dialog->nameFilters();
      suffix = dialog->defaultSuffix();
      dialog->setDirectory(dir.path());
      // Typed into the name field: selectFile() leaves a focused field as it is.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name == nullptr) {
        ADD_FAILURE() << "no file name field";
        dialog->reject();
        return;
      }
      name->setText(QStringLiteral("old"));
      static_cast<QDialog*>(dialog)->accept();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      question = box->text();
      box->button(QMessageBox::Yes)->click();
    }
  });
  QtLogExportServices services;
  const QString path = services.AskSavePath(nullptr);
  EXPECT_EQ(filters, (QStringList{"LOGTEXT ( *.txt ; *.log )", "ALL ( *.* )"}));
  EXPECT_EQ(suffix, "txt");
  EXPECT_FALSE(question.isEmpty()) << "overwriting asks first";
  EXPECT_EQ(QDir::cleanPath(path), QDir::cleanPath(existing));
}

// "*.*" alone would hide every file without a dot in its name.
TEST(SaveDialogTest, TheAllChoiceShowsEveryFile) {
  QStringList shown;
  ModalDriver driver([&](QWidget* modal) {
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      auto* choices = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      auto* files = dialog->findChild<QFileSystemModel*>();
      if (choices != nullptr && files != nullptr) {
        // What a choice of the user's in the list sends.
        choices->setCurrentIndex(1);
        emit choices->activated(1);
        emit choices->textActivated(choices->itemText(1));
        shown = files->nameFilters();
      }
      dialog->reject();
    }
  });
  QtLogExportServices services;
  services.AskSavePath(nullptr);
  EXPECT_EQ(shown, QStringList{"*"});
}

TEST(SaveDialogTest, CancelGivesNoPathAndTheWorkingDirectoryStays) {
  const QString before = QDir::currentPath();
  ModalDriver driver([](QWidget* modal) {
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      EXPECT_EQ(QDir::cleanPath(dialog->directory().absolutePath()), QDir::cleanPath(QDir::homePath()));
      dialog->reject();
    }
  });
  QtLogExportServices services;
  EXPECT_TRUE(services.AskSavePath(nullptr).isEmpty());
  EXPECT_EQ(QDir::currentPath(), before);
}

}  // namespace
}  // namespace vireo::testing
