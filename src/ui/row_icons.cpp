#include "ui/row_icons.h"

#include <QImage>

#include <array>

#include "ui/image_resources.h"

namespace vireo {
namespace {

// The cursor's hot spot is the arrow's tip, the image's top-left pixel.
constexpr int kCursorHotX = 0;
constexpr int kCursorHotY = 0;

}  // namespace

const QIcon& RowIcon(int state) {
  // Bitmap 131 holds the images side by side, as one strip per density; the
  // ground around each drawing is transparent where the original was white.
  static const std::array<QIcon, kRowIconCount> icons = [] {
    std::array<QIcon, kRowIconCount> made;
    for (int ratio : {1, 2}) {
      const QImage strip = ReadImageResource(ratio == 1 ? QStringLiteral("bitmap131-row-icons.png")
                                                    : QStringLiteral("bitmap131-row-icons@2x.png"));
      if (strip.isNull()) continue;
      const int side = kRowIconSize * ratio;
      for (int i = 0; i < kRowIconCount; ++i) {
        QImage image = strip.copy(i * side, 0, side, side);
        image.setDevicePixelRatio(ratio);
        made[i].addPixmap(QPixmap::fromImage(image));
      }
    }
    return made;
  }();
  static const QIcon none;
  return state >= 0 && state < kRowIconCount ? icons[state] : none;
}

QPixmap RowIconPixmap(int state, qreal devicePixelRatio) {
  if (state < 0 || state >= kRowIconCount) return {};
  return RowIcon(state).pixmap(QSize(kRowIconSize, kRowIconSize), devicePixelRatio);
}

QPixmap ListCursorPixmap() {
  return QPixmap::fromImage(ReadImageResource(QStringLiteral("cursor104-list.png")));
}

const QCursor& ListCursor() {
  static const QCursor cursor(ListCursorPixmap(), kCursorHotX, kCursorHotY);
  return cursor;
}

}  // namespace vireo
