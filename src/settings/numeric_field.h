#pragma once

#include "settings/field_rules.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <vector>

class QLineEdit;

// An edit box with its spin arrows: the spin's position stays within
// [min, max], the arrows and the Up/Down keys (while the edit box has the
// focus) step it, and, unless the dialog keeps the text itself, every step
// writes the position into the edit box as plain decimal.
namespace vireo {

class SpinControl;

class NumericField : public QObject {
  Q_OBJECT

 public:
  enum class TextSync {
    WritesText,  // the spin shows its position in the edit box
    Separate,    // the dialog writes the edit box (the port fields)
  };

  NumericField(QWidget* parent, int min, int max, std::vector<SpinAccel> accel,
               TextSync sync = TextSync::WritesText, bool digitsOnly = false);

  QLineEdit* Edit() const { return edit_; }
  SpinControl* Spin() const { return spin_; }
  int Min() const { return min_; }
  int Max() const { return max_; }

  // The position, after taking over the edit text when it is a number within
  // the range (the user may not have left the field yet); other text leaves
  // the last position in force.
  int Position();
  int StoredPosition() const { return position_; }
  // Held to the range; shown in the edit box when the spin writes the text.
  void SetPosition(int position);

  QString Text() const;
  void SetText(const QString& text);

  // One arrow press or key repeat of `delta`, shortened at the bounds.
  void Step(int delta);

 signals:
  void focusLeft();
  // Before a step moves the spin, with the position it will take.
  void aboutToStep(int newPosition);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TakeTextAsPosition();

  QLineEdit* edit_;
  SpinControl* spin_;
  int min_;
  int max_;
  int position_;
  TextSync sync_;
  QElapsedTimer keyHeld_;
};

// Corrects a field when its edit box loses the focus: a number below or
// above the range beeps and becomes the bound; anything else becomes the
// position and is shown as plain decimal (text without digits reads as 0).
void ClampField(NumericField& field);

}  // namespace vireo
