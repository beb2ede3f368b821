#include "ui/ProductPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A ridge line across the width: a few sines, so the same picture comes out on every run.
QPainterPath Ridge(const QRectF& r, double base, double amplitude, double phase) {
  QPainterPath path;
  path.moveTo(r.left(), r.bottom());
  const int steps = 60;
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    const double y = base + amplitude * (0.55 * std::sin(t * 7.0 + phase) + 0.3 * std::sin(t * 17.0 + 2 * phase) +
                                         0.15 * std::sin(t * 31.0 + phase));
    path.lineTo(r.left() + t * r.width(), r.top() + y * r.height());
  }
  path.lineTo(r.right(), r.bottom());
  path.closeSubpath();
  return path;
}

void PaintLandscape(QPainter& p, const QRectF& r) {
  QLinearGradient sky(r.topLeft(), r.bottomLeft());
  sky.setColorAt(0.0, QColor(92, 142, 214));
  sky.setColorAt(0.7, QColor(196, 220, 240));
  p.fillRect(r, sky);
  p.fillPath(Ridge(r, 0.52, 0.10, 0.4), QColor(120, 136, 170));
  p.fillPath(Ridge(r, 0.66, 0.08, 1.9), QColor(84, 128, 76));
  p.fillPath(Ridge(r, 0.80, 0.05, 3.1), QColor(104, 150, 70));
}

}  // namespace

QImage DrawSplashPicture(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::black);  // the key colour: left out of the window's outline
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QRectF panel(8, 8, size.width() - 16, size.height() - 16);
  QPainterPath outline;
  outline.addRoundedRect(panel, 28, 28);
  p.setClipPath(outline);
  PaintLandscape(p, panel);
  // A light band at the foot for the version and progress texts.
  p.fillRect(QRectF(panel.left(), panel.bottom() - 56, panel.width(), 56), QColor(232, 236, 226));
  p.setClipping(false);
  QFont title(QStringLiteral("Arial"));
  title.setPixelSize(46);
  title.setBold(true);
  p.setFont(title);
  p.setPen(QColor(250, 250, 246));
  p.drawText(QRectF(panel.left() + 28, panel.top() + 24, panel.width() - 56, 60), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Korvalen3d"));
  QFont sub(QStringLiteral("Arial"));
  sub.setPixelSize(16);
  p.setFont(sub);
  p.drawText(QRectF(panel.left() + 30, panel.top() + 80, panel.width() - 60, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Terrain editor"));
  return image;
}

QImage DrawAboutLogo(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath circle;
  circle.addEllipse(QRectF(2, 2, size.width() - 4, size.height() - 4));
  p.setClipPath(circle);
  PaintLandscape(p, QRectF(0, 0, size.width(), size.height()));
  return image;
}

QImage DrawAboutBanner(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  PaintLandscape(p, QRectF(0, 0, size.width(), size.height()));
  return image;
}
