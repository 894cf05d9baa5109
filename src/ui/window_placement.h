#pragma once

#include <QList>
#include <QRect>

#include <optional>

// Where a stored window placement may be used again. The placement is the
// window's client rectangle (its frame is the window manager's), so a save and
// a restore under any window manager agree.
namespace vireo {

// The stored client rectangle, or nullopt when the window belongs at its
// template size and position: the title bar above it (titleBarHeight tall)
// would be on no screen, or the rectangle is larger than the screen it is on.
// screens are the screens' available areas.
// The values are taken as stored, absurd ones included.
std::optional<QRect> UsablePlacement(int x, int y, int width, int height, int titleBarHeight,
                                     const QList<QRect>& screens);

}  // namespace vireo
