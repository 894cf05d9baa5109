#pragma once

#include <QIcon>
#include <QPixmap>

#include "workers/tool_mode.h"

// The main window's pictures, carried by the program as resources
// (resources/images/, drawn by vireo_draw_images): the mode-button images,
// the lamps and the program icon. Each comes at the plain and at double
// density, and the platform picks the one that suits the screen.
namespace vireo {

// A mode button's face (bitmaps 139-148): the mode's picture and name, the
// name black when normal, red when selected. Made for the button's icon
// size at the standard font metrics.
QIcon ModeButtonIcon(ToolMode mode, bool selected);

enum class LampImage { Off, Green, Yellow, Magenta, Cyan };

// A lamp's picture: the common grey "off" image (bitmap 133) or a lamp's
// own "on" image (bitmaps 132, 136, 134, 135).
QIcon LampIcon(LampImage image);
// The lamp picture for a lamp of `side` logical pixels; never larger than
// drawn.
QPixmap LampPixmap(LampImage image, int side, qreal devicePixelRatio = 1.0);

// The program icon (icon 128) at the usual sizes, at those a title bar and
// a task list use (up to 48 pixels), and at one size.
QIcon ApplicationIcon();
QIcon SmallApplicationIcon();
QPixmap ApplicationIconPixmap(int side);

}  // namespace vireo
