#include "ui/help_host.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>

namespace vireo {

HelpHost::HelpHost(QWidget* mainWindow) : mainWindow_(mainWindow) {}

HelpHost::~HelpHost() {
  if (viewer_ && viewer_->parentWidget() != mainWindow_) delete viewer_;
}

HelpViewer* HelpHost::Viewer() {
  if (viewer_) return viewer_;
  viewer_ = new HelpViewer(mainWindow_);
  // Beside the main window where the screen has room, so neither hides the other.
  if (QScreen* screen = mainWindow_->screen()) {
    const QRect free = screen->availableGeometry();
    const QRect main = mainWindow_->frameGeometry();
    QRect place(QPoint(main.right() + 8, main.top()), viewer_->size());
    if (place.right() > free.right()) place.moveRight(main.left() - 8);
    if (place.left() < free.left()) place.moveLeft(free.left());
    if (place.bottom() > free.bottom()) place.moveBottom(free.bottom());
    if (place.top() < free.top()) place.moveTop(free.top());
    viewer_->move(place.topLeft());
  }
  return viewer_;
}

bool HelpHost::Visible() const { return viewer_ && viewer_->isVisible(); }

void HelpHost::Present() {
  HelpViewer* viewer = Viewer();
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && modal != mainWindow_ && viewer->parentWidget() != modal) {
    const QRect placement = viewer->geometry();
    viewer->setParent(modal, Qt::Window);
    viewer->setGeometry(placement);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      QPointer<HelpViewer> lent = viewer;
      QObject::connect(dialog, &QDialog::finished, viewer, [this, lent] {
        if (!lent) return;
        const bool shown = lent->isVisible();
        const QRect where = lent->geometry();
        lent->setParent(mainWindow_, Qt::Window);
        lent->setGeometry(where);
        if (shown) lent->show();
      }, Qt::SingleShotConnection);
    }
  }
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
}

void HelpHost::ShowContents() {
  Viewer()->ShowContents();
  Present();
}

void HelpHost::ShowFinder() {
  Viewer()->ShowFinder();
  Present();
}

void HelpHost::ShowTopic(int topic) {
  Viewer()->ShowTopic(topic);
  Present();
}

void HelpHost::Quit() {
  if (viewer_) viewer_->close();
}

}  // namespace vireo
