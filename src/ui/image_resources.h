#pragma once

#include <QImage>
#include <QString>

// The pictures compiled in from resources/images/.
namespace vireo {

// The resource path of a picture file such as "lamp-off.png".
QString ImageResourcePath(const QString& file);
// A picture file read as PNG ("@2x" files with device pixel ratio 2).
QImage ReadImageResource(const QString& file);

}  // namespace vireo
