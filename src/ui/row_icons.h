#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>

#include "workers/row_state.h"

// The twelve 13 x 13 row images (bitmap 131's eleven, then the host
// search's link-only one) and the list cursor (cursor 104), carried by the
// program as resources (resources/images/, drawn by vireo_draw_images).
namespace vireo {

inline constexpr int kRowIconCount = kRowStateCount;
inline constexpr int kRowIconSize = 13;

// The row's RowState image; a null icon for a number outside 0-11.
const QIcon& RowIcon(int state);
// One image at the given device pixel ratio, transparent around the drawing.
QPixmap RowIconPixmap(int state, qreal devicePixelRatio = 1.0);

// Cursor 104: an arrow with a small right-pointing triangle beside it,
// shown over a list whose rows offer a menu.
const QCursor& ListCursor();
QPixmap ListCursorPixmap();

}  // namespace vireo
