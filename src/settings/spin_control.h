#pragma once

#include "settings/field_rules.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <vector>

class QToolButton;

// A pair of horizontal arrows beside an edit box. Holding an arrow repeats
// it, and the distance of each repeat grows with how long it has been held,
// after the field's `SpinAccel` table. The arrows never take the focus, so
// the edit box keeps it while they are used.
namespace vireo {

class SpinControl : public QWidget {
  Q_OBJECT

 public:
  explicit SpinControl(QWidget* parent = nullptr);

  void SetAccel(std::vector<SpinAccel> table) { accel_ = std::move(table); }
  const std::vector<SpinAccel>& Accel() const { return accel_; }

  QToolButton* DownArrow() const { return down_; }
  QToolButton* UpArrow() const { return up_; }

  // Whole wheel notches in an angle delta, parts of a notch carried over.
  int WheelNotches(int angleDelta);

 signals:
  // Signed distance of one press or repeat: negative for the left arrow.
  void stepRequested(int delta);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void Press(int direction);
  void Release();
  void Repeat();

  QToolButton* down_;
  QToolButton* up_;
  std::vector<SpinAccel> accel_;
  QTimer repeatTimer_;
  QElapsedTimer held_;
  int direction_ = 0;
  int wheelRemainder_ = 0;
};

}  // namespace vireo
