#include "ui/window_placement.h"

#include <algorithm>

namespace vireo {
namespace {

// A strip of the title bar this wide is enough to grab and move the window.
constexpr int kGripWidth = 40;

}  // namespace

std::optional<QRect> UsablePlacement(int x, int y, int width, int height, int titleBarHeight,
                                     const QList<QRect>& screens) {
  const int barHeight = std::max(titleBarHeight, 1);
  for (const QRect& screen : screens) {
    // Sizes are checked first: a rectangle of an absurd size cannot be formed.
    if (width <= 0 || height <= 0 || width > screen.width() || height > screen.height()) continue;
    // Far-off coordinates cannot be either; such a window is on no screen.
    constexpr int kFar = 1 << 24;
    if (x < -kFar || x > kFar || y < -kFar || y > kFar) return std::nullopt;
    // Window managers differ in whether a requested place is the frame's or
    // the client's: the title bar is just above or just below y.
    const QRect titleBar(x, y - barHeight, width, 2 * barHeight);
    const QRect visible = titleBar.intersected(screen);
    if (visible.width() >= std::min(kGripWidth, width) && visible.height() * 2 >= barHeight) {
      return QRect(x, y, width, height);
    }
  }
  return std::nullopt;
}

}  // namespace vireo
