#pragma once

#include <QString>

// The pictures compiled in from resources/images/.
namespace vireo {

// The resource path of a picture file such as "lamp-off.png".
QString ImageResourcePath(const QString& file);

}  // namespace vireo
