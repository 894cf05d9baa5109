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
  repaint();
  return true;
}

}  // namespace vireo
