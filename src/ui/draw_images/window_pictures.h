#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include <string_view>

// The main window's pictures as the drawing program makes them: the faces
// of the mode buttons, the lamps and the program icon.
namespace vireo::drawing {

// A canvas of `size` logical pixels at the given density, all transparent.
QImage Canvas(QSize size, qreal devicePixelRatio);

// A mode button's face: the mode's small picture (by its name) and its
// caption, black when normal, red when selected, centred in `size` logical
// pixels.
QImage ModeButtonFace(std::string_view picture, const QString& caption, bool selected, QSize size,
                      const QFont& font, qreal devicePixelRatio);

enum class LampColour { Off, Green, Yellow, Magenta, Cyan };

// A round indicator lamp: grey glass when off, lit in its colour when on.
QImage Lamp(LampColour colour, int side, qreal devicePixelRatio);

// The program icon (window, task bar and desktop entry) at one size.
QImage ApplicationIcon(int side);

}  // namespace vireo::drawing
