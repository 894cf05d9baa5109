#include "ui/image_resources.h"

#include <QImageReader>

// Outside the namespace, as Q_INIT_RESOURCE requires. Referencing the
// initialiser also keeps the resource object in a static link.
static void InitImageResources() { Q_INIT_RESOURCE(images); }

namespace vireo {

QString ImageResourcePath(const QString& file) {
  static const bool initialised = (InitImageResources(), true);
  (void)initialised;
  return QStringLiteral(":/images/") + file;
}

QImage ReadImageResource(const QString& file) {
  QImageReader reader(ImageResourcePath(file), "PNG");
  // Left to guess, the reader loads every image format plugin (svg with its
  // library among them) to ask whether it reads PNG: a good part of the
  // program's start.
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

}  // namespace vireo
