#include "ui/lamp.h"

namespace vireo {

Lamp::Lamp(LampImage onImage, int side, QWidget* parent)
    : QLabel(parent), onImage_(onImage), side_(side) {
  setAlignment(Qt::AlignCenter);
  setPixmap(Image(false));
}

QPixmap Lamp::Image(bool lit) const {
  return LampPixmap(lit ? onImage_ : LampImage::Off, side_, devicePixelRatioF());
}

bool Lamp::SetLit(bool lit) {
  if (lit == lit_) return false;
  lit_ = lit;
  ++changes_;
  setPixmap(Image(lit));
  return true;
}

void Lamp::paintEvent(QPaintEvent* event) {
  // The screen's scale changed (or the window moved to another screen): the
  // picture is drawn again for the new scale.
  if (pixmap().devicePixelRatio() != devicePixelRatioF()) setPixmap(Image(lit_));
  QLabel::paintEvent(event);
}

}  // namespace vireo
