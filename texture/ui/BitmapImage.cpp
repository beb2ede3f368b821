#include "texture/ui/BitmapImage.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

TBitmapImage::TBitmapImage(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(16, 16);
}

void TBitmapImage::paintEvent(QPaintEvent*) {
  ++FPaints;
  QPainter painter(this);
  if (FPicture.IsEmpty()) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  const QImage::Format format =
      FPicture.PixelFormat() == TPixelFormat::pf32Bit ? QImage::Format_RGB32 : QImage::Format_BGR888;
  const QImage lines(FPicture.ScanLine(0), FPicture.Width(), FPicture.Height(), FPicture.BytesPerLine(), format);
  painter.drawImage(rect(), lines);
}

void TBitmapImage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnMouseDown) OnMouseDown(int(event->position().x()), int(event->position().y()));
}
