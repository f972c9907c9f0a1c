// The pictures of component classes, drawn, so the program needs no image plugins.
#include "component_glyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace formdesigner::window {

namespace {

// Paints square pictures whose measures are fractions of the edge s, so one drawing serves each
// icon size. The pixmap function paints a rounded tile, then either calls this speaker helper or
// writes two letters, and the icon function gathers three sizes of the result. The helper leaves
// its own pen and brush set on the painter.
void draw_speaker(QPainter& p, double s) {
  QPainterPath body;
  body.moveTo(0.22 * s, 0.40 * s);
  body.lineTo(0.36 * s, 0.40 * s);
  body.lineTo(0.54 * s, 0.24 * s);
  body.lineTo(0.54 * s, 0.76 * s);
  body.lineTo(0.36 * s, 0.60 * s);
  body.lineTo(0.22 * s, 0.60 * s);
  body.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xff, 0xff, 0xff));
  p.drawPath(body);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0xff, 0xff, 0xff), 0.06 * s, Qt::SolidLine, Qt::RoundCap));
  for (double r : {0.14, 0.25}) {
    const QRectF arc(0.54 * s - r * s, 0.5 * s - r * s, 2 * r * s, 2 * r * s);
    // Qt counts angles in sixteenths of a degree from three o'clock, so each wave spans 50 degrees
    // either side of it.
    p.drawArc(arc, -50 * 16, 100 * 16);
  }
}

} // namespace

QPixmap component_pixmap(std::string_view class_name, int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const auto name = QString::fromUtf8(class_name.data(), static_cast<qsizetype>(class_name.size()));
  const bool sound = name.contains(QStringLiteral("Wave"), Qt::CaseInsensitive);
  const double s = size;
  // The half pixel inset puts the one pixel outline on pixel centres, so it stays sharp and inside
  // the pixmap.
  const QRectF tile(0.5, 0.5, s - 1, s - 1);
  p.setPen(QPen(QColor(0x1f, 0x3b, 0x5c), 1));
  p.setBrush(sound ? QColor(0x2e, 0x6d, 0xb4) : QColor(0x6b, 0x73, 0x80));
  p.drawRoundedRect(tile, 0.18 * s, 0.18 * s);
  if (sound) {
    draw_speaker(p, s);
  } else {
    // TOpenDialog gives "Op"; a name without the T gives its first two letters.
    auto letters = name.startsWith(u'T') ? name.mid(1, 2) : name.left(2);
    QFont f = p.font();
    f.setPixelSize(static_cast<int>(0.4 * s));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(tile, Qt::AlignCenter, letters);
  }
  return pm;
}

QIcon component_icon(std::string_view class_name) {
  QIcon icon;
  for (int size : {16, 24, 32})
    icon.addPixmap(component_pixmap(class_name, size));
  return icon;
}

} // namespace formdesigner::window
