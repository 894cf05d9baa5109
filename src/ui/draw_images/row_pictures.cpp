#include "ui/draw_images/row_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "ui/draw_images/window_pictures.h"

namespace vireo::drawing {
namespace {

const QColor kRed(0xD0, 0x10, 0x10);
const QColor kDarkRed(0x80, 0x00, 0x00);
const QColor kYellow(0xFF, 0xD8, 0x00);
const QColor kDarkYellow(0x8A, 0x6A, 0x00);
const QColor kBlue(0x10, 0x40, 0xD0);
const QColor kDarkBlue(0x00, 0x20, 0x80);
const QColor kGreen(0x20, 0xA0, 0x20);
const QColor kDarkGreen(0x00, 0x55, 0x00);
const QColor kBrown(0x9A, 0x60, 0x28);
const QColor kDarkBrown(0x50, 0x30, 0x10);

void Cross(QPainter& p, const QColor& outline, const QColor& fill) {
  const QLineF a(2.5, 2.5, 10.5, 10.5);
  const QLineF b(10.5, 2.5, 2.5, 10.5);
  p.setPen(QPen(outline, 3.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(a);
  p.drawLine(b);
  p.setPen(QPen(fill, 2.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(a);
  p.drawLine(b);
}

// A downward arrow whose point reaches `tipY`.
void DownArrow(QPainter& p, const QColor& fill, const QColor& outline, qreal tipY) {
  const qreal headTop = tipY - 5.0;
  const QPolygonF arrow({{5.0, 0.5}, {8.0, 0.5}, {8.0, headTop}, {11.5, headTop},
                         {6.5, tipY}, {1.5, headTop}, {5.0, headTop}});
  p.setPen(QPen(outline, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(fill);
  p.drawPolygon(arrow);
}

void CheckeredTriangle(QPainter& p) {
  const QPolygonF triangle({{6.5, 0.8}, {12.4, 12.0}, {0.6, 12.0}});
  QPainterPath clip;
  clip.addPolygon(triangle);
  p.save();
  p.setClipPath(clip);
  p.setPen(Qt::NoPen);
  for (int y = 0; y < 13; y += 2) {
    for (int x = 0; x < 13; x += 2) {
      p.setBrush(((x + y) / 2) % 2 == 0 ? kRed : kYellow);
      p.drawRect(QRectF(x, y, 2, 2));
    }
  }
  p.restore();
  p.setPen(QPen(kDarkRed, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(triangle);
}

void CircuitBoard(QPainter& p) {
  p.setPen(QPen(kDarkGreen, 1.0));
  p.setBrush(kGreen);
  p.drawRect(QRectF(1.5, 1.5, 10, 9));
  // gold contacts along the lower edge
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE0, 0xB0, 0x30));
  for (int x = 3; x < 11; x += 2) p.drawRect(QRect(x, 11, 1, 2));
  // a chip and its traces
  p.setBrush(QColor(0x20, 0x20, 0x20));
  p.drawRect(QRectF(4.5, 4.5, 4, 3));
  p.setPen(QPen(QColor(0xB0, 0xF0, 0xB0), 0.8));
  p.drawLine(QPointF(2.5, 6.0), QPointF(4.5, 6.0));
  p.drawLine(QPointF(8.5, 5.0), QPointF(10.5, 5.0));
  p.drawLine(QPointF(8.5, 7.0), QPointF(10.5, 8.5));
  p.drawLine(QPointF(6.5, 3.0), QPointF(6.5, 4.5));
}

void OpenDoor(QPainter& p) {
  // light through the doorway, the leaf swung inwards on its left hinge
  p.setPen(QPen(kDarkBrown, 1.0));
  p.setBrush(QColor(0xFF, 0xF0, 0xB0));
  p.drawRect(QRectF(1.5, 0.5, 10, 12));
  const QPolygonF leaf({{1.5, 0.5}, {6.5, 2.5}, {6.5, 10.5}, {1.5, 12.5}});
  p.setBrush(kBrown);
  p.drawPolygon(leaf);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xF0, 0xD0, 0x60));
  p.drawEllipse(QPointF(5.3, 6.8), 0.7, 0.7);
}

void ClosedDoor(QPainter& p) {
  p.setPen(QPen(kDarkBrown, 1.0));
  p.setBrush(kBrown);
  p.drawRect(QRectF(2.5, 0.5, 8, 12));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xF0, 0xD0, 0x60));
  p.drawEllipse(QPointF(8.8, 7.0), 0.8, 0.8);
  p.setPen(QPen(kRed, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(4.0, 3.0), QPointF(9.5, 9.5));
  p.drawLine(QPointF(9.5, 3.0), QPointF(4.0, 9.5));
}

void QuestionMark(QPainter& p) {
  p.setPen(QPen(kDarkYellow, 1.0));
  p.setBrush(kYellow);
  p.drawEllipse(QRectF(0.5, 0.5, 12, 12));
  QPainterPath hook;
  hook.moveTo(4.6, 4.8);
  hook.cubicTo(4.6, 2.4, 8.6, 2.4, 8.6, 4.6);
  hook.cubicTo(8.6, 6.2, 6.5, 6.2, 6.5, 8.2);
  p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x20, 0x20, 0x20));
  p.drawEllipse(QPointF(6.5, 10.2), 0.9, 0.9);
}

void DrawRowIcon(QPainter& p, int state) {
  switch (state) {
    case 0: Cross(p, kDarkRed, kRed); break;
    case 1: CheckeredTriangle(p); break;
    case 2:
      p.setPen(QPen(kBlue, 2.2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(6.5, 6.5), 4.6, 4.6);
      break;
    case 3: DownArrow(p, kGreen, kDarkGreen, 12.5); break;
    case 4: DownArrow(p, kRed, kDarkRed, 12.5); break;
    case 5:
      DownArrow(p, kBlue, kDarkBlue, 9.5);
      p.setPen(Qt::NoPen);
      p.setBrush(kDarkBlue);
      // on whole pixels, so the bar stays sharp at 13 x 13
      p.drawRect(QRectF(0, 11, 13, 2));
      break;
    case 6: Cross(p, kDarkYellow, kYellow); break;
    case 7: CircuitBoard(p); break;
    case 8: OpenDoor(p); break;
    case 9: ClosedDoor(p); break;
    case 10: QuestionMark(p); break;
    case 11:
      // the answered ring in green, with the host's dot inside: there, though silent to the echo
      p.setPen(QPen(kGreen, 2.2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(6.5, 6.5), 4.6, 4.6);
      p.setPen(Qt::NoPen);
      p.setBrush(kDarkGreen);
      p.drawEllipse(QPointF(6.5, 6.5), 1.5, 1.5);
      break;
    default: break;
  }
}

}  // namespace

QImage RowPictureStrip(qreal devicePixelRatio) {
  QImage strip =
      Canvas(QSize(kRowPictureSide * kRowPictureCount, kRowPictureSide), devicePixelRatio);
  QPainter painter(&strip);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int state = 0; state < kRowPictureCount; ++state) {
    painter.save();
    painter.translate(state * kRowPictureSide, 0);
    // A drawing never spills into its neighbour's cell.
    painter.setClipRect(QRect(0, 0, kRowPictureSide, kRowPictureSide));
    DrawRowIcon(painter, state);
    painter.restore();
  }
  return strip;
}

QImage ListCursor() {
  QImage image = Canvas(QSize(32, 32), 1.0);
  QPainter p(&image);
  // the standard arrow, its tip on the hot spot
  const QPolygon arrow({{0, 0}, {0, 16}, {4, 12}, {7, 18}, {9, 17}, {6, 11}, {11, 11}});
  p.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::white);
  p.drawPolygon(arrow);
  // the triangle that announces the menu
  const QPolygon triangle({{14, 9}, {14, 17}, {18, 13}});
  p.setPen(QPen(Qt::white, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::black);
  p.drawPolygon(triangle);
  return image;
}

}  // namespace vireo::drawing
