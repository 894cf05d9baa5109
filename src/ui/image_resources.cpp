#include "ui/image_resources.h"

// Outside the namespace, as Q_INIT_RESOURCE requires. Referencing the
// initialiser also keeps the resource object in a static link.
static void InitImageResources() { Q_INIT_RESOURCE(images); }

namespace vireo {

QString ImageResourcePath(const QString& file) {
  static const bool initialised = (InitImageResources(), true);
  (void)initialised;
  return QStringLiteral(":/images/") + file;
}

}  // namespace vireo
