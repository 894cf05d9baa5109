#pragma once

#include <QFont>
#include <QRect>

// Window layouts are laid out in dialog units, so that they keep their
// proportions whatever the font's pixel size: a horizontal unit is a quarter
// of the font's average character width, a vertical unit an eighth of its
// height.
namespace vireo {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int X(int du) const;
  int Y(int du) const;
  QRect Rect(int x, int y, int w, int h) const;

  int CharWidth() const { return charWidth_; }
  int CharHeight() const { return charHeight_; }

 private:
  int charWidth_;
  int charHeight_;
};

// The Japanese proportional Gothic face of the window layouts.
QFont DialogFont(int pointSize);

}  // namespace vireo
