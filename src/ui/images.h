#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QSize>

#include "workers/tool_mode.h"

// The main window's pictures: the mode-button images, the lamps and the
// program icon. They are drawn rather than loaded, so they stay sharp at any
// device pixel ratio and the button names use the dialog's own font.
namespace vireo {

// A mode button's face: the mode's small picture and its name, black when
// normal, red when selected, centred in `size` (logical pixels).
QPixmap ModeButtonImage(ToolMode mode, bool selected, QSize size, const QFont& font,
                        qreal devicePixelRatio = 1.0);

// The mode's small picture alone, `side` logical pixels square.
QPixmap ModePicture(ToolMode mode, int side, qreal devicePixelRatio = 1.0);

enum class LampImage { Off, Green, Yellow, Magenta, Cyan };

// A round indicator lamp of `side` logical pixels: grey when off, lit in its
// colour when on.
QPixmap LampPixmap(LampImage image, int side, qreal devicePixelRatio = 1.0);

// The program icon (window, task bar and desktop entry) at one size.
QPixmap ApplicationIconPixmap(int side);
// The program icon at the usual sizes.
QIcon ApplicationIcon();

}  // namespace vireo
