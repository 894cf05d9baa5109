#include "ui/images.h"

#include <QPixmapCache>
#include <QString>

#include "ui/image_resources.h"
#include "ui/mode_record.h"

namespace vireo {
namespace {

QPixmap ResourcePixmap(const QString& file) {
  QPixmap pixmap;
  if (!QPixmapCache::find(file, &pixmap)) {
    pixmap = QPixmap::fromImage(ReadImageResource(file));
    QPixmapCache::insert(file, pixmap);
  }
  return pixmap;
}

// The picture and its double-density twin; an "@2x" file loads with device
// pixel ratio 2.
QIcon LoadIcon(const QString& name) {
  QIcon icon;
  for (const QString& file : {name + QStringLiteral(".png"), name + QStringLiteral("@2x.png")}) {
    const QPixmap pixmap = ResourcePixmap(file);
    if (!pixmap.isNull()) icon.addPixmap(pixmap);
  }
  return icon;
}

QString LampImageName(LampImage image) {
  switch (image) {
    case LampImage::Off: return QStringLiteral("bitmap133-lamp-off");
    case LampImage::Green: return QStringLiteral("bitmap132-lamp-ns-lookup-on");
    case LampImage::Yellow: return QStringLiteral("bitmap136-lamp-waiting-data-on");
    case LampImage::Magenta: return QStringLiteral("bitmap134-lamp-send-thread-on");
    case LampImage::Cyan: return QStringLiteral("bitmap135-lamp-receive-thread-on");
  }
  return {};
}

QIcon ApplicationIconUpTo(int largestSide) {
  QIcon icon;
  for (int side : {16, 24, 32, 48, 64, 128, 256}) {
    if (side <= largestSide) icon.addPixmap(ResourcePixmap(QStringLiteral("icon128-vireo-%1.png").arg(side)));
  }
  return icon;
}

}  // namespace

QIcon ModeButtonIcon(ToolMode mode, bool selected) {
  const ModeRecord* record = FindModeRecord(mode);
  if (record == nullptr) return {};
  return LoadIcon(ModeImageName(record->button, selected));
}

QIcon LampIcon(LampImage image) {
  static const QIcon icons[] = {LoadIcon(LampImageName(LampImage::Off)),
                                LoadIcon(LampImageName(LampImage::Green)),
                                LoadIcon(LampImageName(LampImage::Yellow)),
                                LoadIcon(LampImageName(LampImage::Magenta)),
                                LoadIcon(LampImageName(LampImage::Cyan))};
  return icons[static_cast<int>(image)];
}

QPixmap LampPixmap(LampImage image, int side, qreal devicePixelRatio) {
  return LampIcon(image).pixmap(QSize(side, side), devicePixelRatio);
}

QIcon ApplicationIcon() {
  static const QIcon icon = ApplicationIconUpTo(256);
  return icon;
}

QIcon SmallApplicationIcon() {
  static const QIcon icon = ApplicationIconUpTo(48);
  return icon;
}

QPixmap ApplicationIconPixmap(int side) { return ApplicationIcon().pixmap(side); }

}  // namespace vireo
