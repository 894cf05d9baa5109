#include "layout/dialog_units.h"

#include <QFontMetrics>

#include <algorithm>

namespace vireo {

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The average width over the Latin letters, rounded, as the layouts were
  // designed against; a CJK font's own average width says little about them.
  const int letters =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  charWidth_ = std::max(1, (letters / 26 + 1) / 2);
  charHeight_ = std::max(1, metrics.height());
}

int DialogUnits::X(int du) const { return du * charWidth_ / 4; }

int DialogUnits::Y(int du) const { return du * charHeight_ / 8; }

QRect DialogUnits::Rect(int x, int y, int w, int h) const {
  // Edges are converted, not sizes, so neighbouring controls meet exactly.
  const int left = X(x);
  const int top = Y(y);
  return QRect(left, top, X(x + w) - left, Y(y + h) - top);
}

QFont DialogFont(int pointSize) {
  QFont font(QStringLiteral("IPAPGothic"), pointSize);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace vireo
