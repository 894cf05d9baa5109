#include "settings/spin_control.h"

#include <QToolButton>
#include <QWheelEvent>

namespace vireo {
namespace {

constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 80;

QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRaise(false);
  return button;
}

}  // namespace

SpinControl::SpinControl(QWidget* parent)
    : QWidget(parent),
      down_(MakeArrow(this, Qt::LeftArrow)),
      up_(MakeArrow(this, Qt::RightArrow)),
      accel_(DefaultSpinAccel()) {
  setFocusPolicy(Qt::NoFocus);
  connect(down_, &QToolButton::pressed, this, [this] { Press(-1); });
  connect(up_, &QToolButton::pressed, this, [this] { Press(+1); });
  connect(down_, &QToolButton::released, this, &SpinControl::Release);
  connect(up_, &QToolButton::released, this, &SpinControl::Release);
  connect(&repeatTimer_, &QTimer::timeout, this, &SpinControl::Repeat);
}

void SpinControl::resizeEvent(QResizeEvent*) {
  const int half = width() / 2;
  down_->setGeometry(0, 0, half, height());
  up_->setGeometry(half, 0, width() - half, height());
}

void SpinControl::wheelEvent(QWheelEvent* event) {
  const int notches = WheelNotches(event->angleDelta().y());
  // A notch steps as far as a press of an arrow does.
  if (notches != 0) emit stepRequested(notches * AccelStep(accel_, 0));
  event->accept();
}

int SpinControl::WheelNotches(int angleDelta) {
  // Fine-grained wheels and touchpads deliver parts of a notch; they add up.
  wheelRemainder_ += angleDelta;
  const int notches = wheelRemainder_ / 120;
  wheelRemainder_ -= notches * 120;
  return notches;
}

void SpinControl::Press(int direction) {
  direction_ = direction;
  held_.start();
  emit stepRequested(direction_ * AccelStep(accel_, 0));
  repeatTimer_.start(kFirstRepeatMs);
}

void SpinControl::Release() {
  repeatTimer_.stop();
  direction_ = 0;
}

void SpinControl::Repeat() {
  if (direction_ == 0) return;
  repeatTimer_.setInterval(kRepeatMs);
  emit stepRequested(direction_ * AccelStep(accel_, held_.elapsed()));
}

}  // namespace vireo
