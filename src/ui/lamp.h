#pragma once

#include <QLabel>

#include "ui/images.h"

// An activity lamp (a static picture, image centred): the common grey image
// when off, its own colour when on.
namespace vireo {

class Lamp : public QLabel {
 public:
  Lamp(LampImage onImage, int side, QWidget* parent);

  bool Lit() const { return lit_; }
  // Changes the picture, painted with the window's next paint, but only when
  // it differs; returns whether it did.
  bool SetLit(bool lit);
  // How often the picture was replaced since the lamp was made.
  int Changes() const { return changes_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap Image(bool lit) const;

  LampImage onImage_;
  int side_;
  bool lit_ = false;
  int changes_ = 0;
};

}  // namespace vireo
