#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "ui/log_export.h"

namespace vireo::testing {
namespace {

// Acts on whatever modal window is open, once per modal window. A window
// still open after the deadline is closed, so a test fails instead of hanging.
class ModalDriver {
 public:
  explicit ModalDriver(std::function<void(QWidget*)> act) : act_(std::move(act)) {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal != nullptr && clock_.elapsed() > 10000) {
        ADD_FAILURE() << "modal window left open: " << modal->metaObject()->className();
        modal->close();
      } else if (modal != nullptr && modal != last_) {
        last_ = modal;
        act_(modal);
      }
    });
    timer_.start(10);
  }

 private:
  std::function<void(QWidget*)> act_;
  QTimer timer_;
  QElapsedTimer clock_;
  QWidget* last_ = nullptr;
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
      dialog->selectFile(QStringLiteral("old"));
      // Queued, so that the overwrite question's own modal loop does not
      // run inside this timer's slot.
      QMetaObject::invokeMethod(
          dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); }, Qt::QueuedConnection);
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
