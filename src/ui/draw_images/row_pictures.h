#pragma once

#include <QImage>

#include "workers/row_state.h"

// The result list's pictures as the drawing program makes them: the twelve
// row images and the list cursor.
namespace vireo::drawing {

inline constexpr int kRowPictureCount = kRowStateCount;
inline constexpr int kRowPictureSide = 13;

// The twelve 13 x 13 row images side by side, in RowState order, on a
// transparent ground.
QImage RowPictureStrip(qreal devicePixelRatio);

// The list cursor, 32 x 32: the standard arrow with its tip at (0, 0) and a
// small right-pointing triangle beside it, announcing the row menu.
QImage ListCursor();

}  // namespace vireo::drawing
