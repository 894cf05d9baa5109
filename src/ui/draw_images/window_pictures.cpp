#include "ui/draw_images/window_pictures.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace vireo::drawing {
namespace {

const QColor kOutline(0x30, 0x30, 0x40);
const QColor kScreen(0x3A, 0x7B, 0xD5);
const QColor kCase(0xD8, 0xD8, 0xD0);
const QColor kGreenArrow(0x1E, 0x9E, 0x3C);
const QColor kBlueArrow(0x20, 0x50, 0xC8);
const QColor kSelectedName(0xD0, 0x00, 0x00);

// A small monitor whose outer box is `box` (16-unit grid).
void Monitor(QPainter& p, const QRectF& box) {
  p.setPen(QPen(kOutline, 0.8));
  p.setBrush(kCase);
  p.drawRoundedRect(box.adjusted(0, 0, 0, -2.0), 0.8, 0.8);
  p.setBrush(kScreen);
  p.drawRect(box.adjusted(1.2, 1.2, -1.2, -3.2));
  p.setBrush(kCase);
  p.drawRect(QRectF(box.center().x() - 1.5, box.bottom() - 1.6, 3.0, 1.4));
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
  p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  const qreal dir = to.x() > from.x() ? 1.0 : -1.0;
  const QPolygonF head({to + QPointF(dir * 1.2, 0), to + QPointF(-dir * 1.8, -2.0),
                        to + QPointF(-dir * 1.8, 2.0)});
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPolygon(head);
}

void Magnifier(QPainter& p, QPointF centre, qreal radius) {
  p.setPen(QPen(QColor(0x60, 0x40, 0x20), 2.2, Qt::SolidLine, Qt::RoundCap));
  const QPointF handle = centre + QPointF(radius * 0.75, radius * 0.75);
  p.drawLine(handle, handle + QPointF(3.0, 3.0));
  p.setPen(QPen(kOutline, 1.1));
  QRadialGradient glass(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
  glass.setColorAt(0, QColor(0xFF, 0xFF, 0xFF, 0xF0));
  glass.setColorAt(1, QColor(0x9C, 0xCB, 0xF0, 0xD0));
  p.setBrush(glass);
  p.drawEllipse(centre, radius, radius);
}

void DrawConnectionTest(QPainter& p) {
  Monitor(p, QRectF(0.5, 4.5, 8.0, 9.0));
  Arrow(p, QPointF(9.5, 5.5), QPointF(14.0, 5.5), kGreenArrow);
  Arrow(p, QPointF(15.0, 10.5), QPointF(10.6, 10.5), kBlueArrow);
}

void DrawHostSearch(QPainter& p) {
  Monitor(p, QRectF(0.5, 0.5, 6.5, 7.0));
  Monitor(p, QRectF(8.5, 0.5, 6.5, 7.0));
  Monitor(p, QRectF(0.5, 8.5, 6.5, 7.0));
  Magnifier(p, QPointF(10.5, 10.5), 3.2);
}

void DrawRouteTrace(QPainter& p) {
  const QPointF hops[] = {{2.0, 13.5}, {5.5, 7.5}, {10.0, 10.5}, {12.5, 4.0}};
  p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1.2, Qt::DashLine, Qt::RoundCap));
  for (int i = 0; i + 1 < 4; ++i) p.drawLine(hops[i], hops[i + 1]);
  p.setPen(QPen(kOutline, 0.8));
  p.setBrush(kGreenArrow);
  for (int i = 0; i < 3; ++i) p.drawEllipse(hops[i], 1.8, 1.8);
  // the destination flag
  p.setPen(QPen(kOutline, 1.0));
  p.drawLine(QPointF(12.5, 4.5), QPointF(12.5, 0.5));
  p.setPen(QPen(QColor(0x90, 0x00, 0x00), 0.7));
  p.setBrush(QColor(0xE0, 0x20, 0x20));
  p.drawPolygon(QPolygonF({{12.8, 0.6}, {15.6, 1.8}, {12.8, 3.0}}));
  p.setPen(QPen(kOutline, 0.8));
  p.setBrush(kScreen);
  p.drawEllipse(hops[3], 1.6, 1.6);
}

void DrawNameLookup(QPainter& p) {
  // an index card with a blue heading and the name lines
  p.setPen(QPen(kOutline, 0.8));
  p.setBrush(Qt::white);
  QPainterPath card;
  card.moveTo(1.5, 1.5);
  card.lineTo(11.0, 1.5);
  card.lineTo(14.5, 5.0);
  card.lineTo(14.5, 14.5);
  card.lineTo(1.5, 14.5);
  card.closeSubpath();
  p.drawPath(card);
  p.setBrush(QColor(0xE8, 0xE8, 0xE0));
  p.drawPolygon(QPolygonF({{11.0, 1.5}, {11.0, 5.0}, {14.5, 5.0}}));
  p.setPen(Qt::NoPen);
  p.setBrush(kScreen);
  p.drawRect(QRectF(3.0, 3.5, 6.5, 2.2));
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.0));
  p.drawLine(QPointF(3.0, 8.0), QPointF(13.0, 8.0));
  p.drawLine(QPointF(3.0, 10.2), QPointF(11.0, 10.2));
  p.drawLine(QPointF(3.0, 12.4), QPointF(12.0, 12.4));
}

void DrawServiceSearch(QPainter& p) {
  // a cog: eight teeth around a hub
  const QPointF c(8.0, 8.0);
  QPainterPath cog;
  constexpr int kTeeth = 8;
  for (int i = 0; i < kTeeth * 4; ++i) {
    const double angle = (i - 1.5) * (2 * M_PI / (kTeeth * 4));
    const double r = (i % 4 == 0 || i % 4 == 1) ? 7.3 : 5.3;
    const QPointF point(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
    if (i == 0) cog.moveTo(point); else cog.lineTo(point);
  }
  cog.closeSubpath();
  QPainterPath hole;
  hole.addEllipse(c, 2.2, 2.2);
  QLinearGradient metal(0, 0, 16, 16);
  metal.setColorAt(0, QColor(0xB8, 0xC4, 0xD4));
  metal.setColorAt(1, QColor(0x5A, 0x6A, 0x80));
  p.setPen(QPen(kOutline, 0.8));
  p.setBrush(metal);
  p.drawPath(cog.subtracted(hole));
}

// The mode pictures by the name a mode's button look gives.
constexpr struct {
  std::string_view name;
  void (*draw)(QPainter&);
} kModePictures[] = {
    {"connection-test", DrawConnectionTest}, {"host-search", DrawHostSearch},
    {"route-trace", DrawRouteTrace},         {"name-lookup", DrawNameLookup},
    {"service-search", DrawServiceSearch},
};

// The mode's small picture alone, `side` logical pixels square.
QImage ModePicture(std::string_view picture, int side, qreal devicePixelRatio) {
  QImage image = Canvas(QSize(side, side), devicePixelRatio);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(side / 16.0, side / 16.0);
  for (const auto& known : kModePictures) {
    if (known.name == picture) known.draw(p);
  }
  return image;
}

}  // namespace

QImage Canvas(QSize size, qreal devicePixelRatio) {
  QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(Qt::transparent);
  return image;
}

QImage ModeButtonFace(std::string_view picture, const QString& caption, bool selected, QSize size,
                      const QFont& font, qreal devicePixelRatio) {
  QImage image = Canvas(size, devicePixelRatio);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont face = font;
  face.setBold(selected);
  p.setFont(face);
  const QFontMetrics metrics(face);
  const int side = std::min(18, size.height());
  const int gap = 4;
  const int textWidth = metrics.horizontalAdvance(caption);
  const int left = std::max(0, (size.width() - side - gap - textWidth) / 2);
  p.drawImage(QPoint(left, (size.height() - side) / 2), ModePicture(picture, side, devicePixelRatio));
  p.setPen(selected ? kSelectedName : Qt::black);
  p.drawText(QRect(left + side + gap, 0, size.width() - left - side - gap, size.height()),
             Qt::AlignLeft | Qt::AlignVCenter, caption);
  return image;
}

QImage Lamp(LampColour colour, int side, qreal devicePixelRatio) {
  QColor lit;
  switch (colour) {
    case LampColour::Off: lit = QColor(0xA0, 0xA0, 0xA0); break;
    case LampColour::Green: lit = QColor(0x20, 0xE0, 0x30); break;
    case LampColour::Yellow: lit = QColor(0xFF, 0xE0, 0x10); break;
    case LampColour::Magenta: lit = QColor(0xF0, 0x20, 0xE0); break;
    case LampColour::Cyan: lit = QColor(0x10, 0xE0, 0xF0); break;
  }
  const bool on = colour != LampColour::Off;
  QImage image = Canvas(QSize(side, side), devicePixelRatio);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF disc(0.5, 0.5, side - 1.0, side - 1.0);
  // a lit lamp glows from its upper left; an unlit one is flat grey glass
  QRadialGradient glass(disc.center() - QPointF(side * 0.18, side * 0.18), side * 0.65);
  glass.setColorAt(0.0, on ? lit.lighter(170) : QColor(0xE8, 0xE8, 0xE8));
  glass.setColorAt(0.45, lit);
  glass.setColorAt(1.0, on ? lit.darker(170) : QColor(0x70, 0x70, 0x70));
  p.setPen(QPen(on ? lit.darker(250) : QColor(0x50, 0x50, 0x50), 1.0));
  p.setBrush(glass);
  p.drawEllipse(disc);
  return image;
}

QImage ApplicationIcon(int side) {
  QImage image = Canvas(QSize(side, side), 1.0);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(side / 64.0, side / 64.0);
  // a green tile (the vireo is a small green songbird) ...
  QLinearGradient tile(0, 0, 0, 64);
  tile.setColorAt(0, QColor(0x5C, 0xC0, 0x6A));
  tile.setColorAt(1, QColor(0x1C, 0x70, 0x4A));
  p.setPen(QPen(QColor(0x10, 0x50, 0x34), 1.5));
  p.setBrush(tile);
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  // ... with a probe's waves going out from a host ...
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < 3; ++i) {
    const qreal r = 14 + i * 10;
    p.setPen(QPen(QColor(255, 255, 255, 230 - i * 55), 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(14 - r, 50 - r, 2 * r, 2 * r), 5 * 16, 80 * 16);
  }
  p.setPen(QPen(QColor(0x10, 0x50, 0x34), 1.5));
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(14, 50), 6, 6);
  // ... and the answering host, lit
  QRadialGradient lamp(QPointF(49, 13), 7);
  lamp.setColorAt(0, QColor(0xFF, 0xFF, 0xC0));
  lamp.setColorAt(1, QColor(0xFF, 0xC0, 0x20));
  p.setBrush(lamp);
  p.drawEllipse(QPointF(50, 14), 6, 6);
  return image;
}

}  // namespace vireo::drawing
