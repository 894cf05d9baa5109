#pragma once

#include <QPointer>

#include "ui/help_viewer.h"

// Owns the main window's help viewer. While a modal dialog is open, the
// viewer is lent to it, since a window outside a modal dialog takes no input.
namespace vireo {

class HelpHost {
 public:
  explicit HelpHost(QWidget* mainWindow);
  ~HelpHost();

  void ShowContents();
  void ShowFinder();
  void ShowTopic(int topic);
  // Closes the viewer (the main window is going).
  void Quit();

  // The viewer, made on first use.
  HelpViewer* Viewer();
  bool Visible() const;

 private:
  void Present();

  QWidget* mainWindow_;
  QPointer<HelpViewer> viewer_;
};

}  // namespace vireo
