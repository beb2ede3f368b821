#include "texture/ui/BitmapImage.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

TBitmapImage::TBitmapImage(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(16, 16);
}

void TBitmapImage::SetPictureSource(std::function<void(TDibBitmap&)> make) {
  FSource = std::move(make);
  FPicture.SetSize(0, 0);
  update();
}

void TBitmapImage::DropPictureSource() {
  if (!FSource) return;
  FSource = nullptr;
  FPicture.SetSize(0, 0);
}

void TBitmapImage::Make() const {
  if (!FSource) return;
  // Taken first: the source may ask for the picture itself.
  const std::function<void(TDibBitmap&)> make = std::move(FSource);
  FSource = nullptr;
  make(FPicture);
}

void TBitmapImage::paintEvent(QPaintEvent*) {
  ++FPaints;
  Make();
  QPainter painter(this);
  if (FPicture.IsEmpty()) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  const QRect target = PictureRect();
  if (target != rect()) painter.fillRect(rect(), palette().window());
  if (target.isEmpty()) return;
  // Stretched by nearest pixel straight from the picture's lines: a paint costs the control's
  // pixels, not the picture's, so repainting a large picture during a build stays cheap.
  const int w = target.width(), h = target.height();
  QImage shown(w, h, QImage::Format_RGB32);
  const int32_t pw = FPicture.Width(), ph = FPicture.Height();
  const int step = FPicture.PixelFormat() == TPixelFormat::pf32Bit ? 4 : 3;
  std::vector<int32_t> columns(size_t(std::max(w, 0)));
  for (int x = 0; x < w; ++x) columns[size_t(x)] = int32_t(int64_t(x) * pw / w) * step;
  for (int y = 0; y < h; ++y) {
    const uint8_t* line = FPicture.ScanLine(int32_t(int64_t(y) * ph / h));
    auto* out = reinterpret_cast<QRgb*>(shown.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = line + columns[size_t(x)];
      out[x] = qRgb(p[2], p[1], p[0]);
    }
  }
  painter.drawImage(target.topLeft(), shown);
}

void TBitmapImage::SetKeepProportions(bool keep) {
  if (keep == FKeepProportions) return;
  FKeepProportions = keep;
  update();
}

QRect TBitmapImage::PictureRect() const {
  Make();
  const int w = width(), h = height();
  const int64_t pw = FPicture.Width(), ph = FPicture.Height();
  if (!FKeepProportions || pw <= 0 || ph <= 0) return rect();
  // The longer side of the picture, relative to the control's, fills the control.
  if (pw * h >= ph * w) {
    const int shownHeight = std::max(1, int((ph * w + pw / 2) / pw));
    return QRect(0, (h - shownHeight) / 2, w, shownHeight);
  }
  const int shownWidth = std::max(1, int((pw * h + ph / 2) / ph));
  return QRect((w - shownWidth) / 2, 0, shownWidth, h);
}

void TBitmapImage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnMouseDown) OnMouseDown(int(event->position().x()), int(event->position().y()));
}
