#include "settings/numeric_field.h"

#include "settings/beep.h"
#include "settings/spin_control.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QWheelEvent>

#include <algorithm>

namespace vireo {

NumericField::NumericField(QWidget* parent, int min, int max, std::vector<SpinAccel> accel,
                           TextSync sync, bool digitsOnly)
    : QObject(parent),
      edit_(new QLineEdit(parent)),
      spin_(new SpinControl(parent)),
      min_(min),
      max_(max),
      position_(min),
      sync_(sync) {
  spin_->SetAccel(std::move(accel));
  if (digitsOnly) {
    edit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit_));
  }
  edit_->installEventFilter(this);
  connect(spin_, &SpinControl::stepRequested, this, &NumericField::Step);
}

int NumericField::Position() {
  if (sync_ == TextSync::WritesText) TakeTextAsPosition();
  return position_;
}

void NumericField::SetPosition(int position) {
  position_ = std::clamp(position, min_, max_);
  if (sync_ == TextSync::WritesText) edit_->setText(QString::number(position_));
}

QString NumericField::Text() const { return edit_->text(); }

void NumericField::SetText(const QString& text) { edit_->setText(text); }

void NumericField::Step(int delta) {
  if (sync_ == TextSync::WritesText) TakeTextAsPosition();
  const long long wanted = static_cast<long long>(position_) + delta;
  const int next = static_cast<int>(std::clamp<long long>(wanted, min_, max_));
  emit aboutToStep(next);
  SetPosition(next);
}

void NumericField::TakeTextAsPosition() {
  int number = 0;
  if (ParseWholeDecimal(edit_->text().toStdString(), number) && number >= min_ &&
      number <= max_) {
    position_ = number;
  }
}

bool NumericField::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_) return false;
  if (event->type() == QEvent::FocusOut) {
    // A context menu takes the focus only for a moment; the user is still
    // in the field.
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) emit focusLeft();
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      if (!key->isAutoRepeat()) keyHeld_.start();
      const int step = AccelStep(spin_->Accel(), keyHeld_.isValid() ? keyHeld_.elapsed() : 0);
      Step(key->key() == Qt::Key_Up ? step : -step);
      return true;
    }
  } else if (event->type() == QEvent::Wheel) {
    // The wheel over the edit box steps as over the arrows.
    const int notches = spin_->WheelNotches(static_cast<QWheelEvent*>(event)->angleDelta().y());
    if (notches != 0) Step(notches * AccelStep(spin_->Accel(), 0));
    return true;
  }
  return false;
}

void ClampField(NumericField& field) {
  const int number = ParseLeadingDecimal(field.Text().toStdString());
  const ClampResult clamped = ClampToRange(number, field.Min(), field.Max());
  if (clamped.beep) SoundBeep();
  field.SetText(QString::number(clamped.value));
  field.SetPosition(clamped.value);
}

}  // namespace vireo
