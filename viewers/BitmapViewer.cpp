#include "viewers/BitmapViewer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <cstring>

#include "foundation/image/DibBitmap.h"
#include "viewers/GUICursor.h"
#include "viewers/ScaledBitmap.h"

namespace {

// What shows where the bitmap does not reach.
constexpr uint32_t kBackground = 0xFF000000u;

uint32_t* Words(QImage& image) { return reinterpret_cast<uint32_t*>(image.bits()); }
int32_t StrideWords(const QImage& image) { return int32_t(image.bytesPerLine() / 4); }

}  // namespace

TBitmapViewer::TBitmapViewer(QWidget* owner, TDibBitmap* bitmap) : QWidget(owner), FBitmap(bitmap) {
  // The whole client area is painted every time: nothing is erased first, so nothing flickers.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  FCanvas.OnChanged = [this](int32_t l, int32_t t, int32_t r, int32_t b) { CanvasChanged(l, t, r, b); };
  ResizeScreen();
}

TBitmapViewer::~TBitmapViewer() = default;

int32_t TBitmapViewer::GetBitmapWidth() const { return FBitmap ? FBitmap->Width() : 0; }
int32_t TBitmapViewer::GetBitmapHeight() const { return FBitmap ? FBitmap->Height() : 0; }

void TBitmapViewer::SetScale(double scale, bool invalidate) {
  if (scale == FScale || !IsValidViewScale(scale)) return;
  FKeepFitted = false;
  FScale = scale;
  ScaleChanged();
  if (invalidate) Invalidate();
}

void TBitmapViewer::SetOffset(double x, double y) {
  FKeepFitted = false;
  FOffsetX = x;
  FOffsetY = y;
  Invalidate();
}

TVector2d TBitmapViewer::ScreenToBitmap(double x, double y, double scale) const {
  return TVector2d(float((x + FOffsetX) / scale), float((y + FOffsetY) / scale));
}

QPoint TBitmapViewer::BitmapToScreen(const TVector2d& p) const {
  return QPoint(TruncToInt32(double(p.x) * FScale - FOffsetX), TruncToInt32(double(p.y) * FScale - FOffsetY));
}

void TBitmapViewer::ZoomAt(double x, double y, double factor) {
  const double b1x = (x + FOffsetX) / FScale, b1y = (y + FOffsetY) / FScale;
  const double scale = factor * FScale;
  if (!(scale > 0) || !IsValidViewScale(scale)) return;
  FKeepFitted = false;
  const double b2x = (x + FOffsetX) / scale, b2y = (y + FOffsetY) / scale;
  FScale = scale;
  ScaleChanged();
  SetOffset(FOffsetX - scale * (b2x - b1x), FOffsetY - scale * (b2y - b1y));
}

void TBitmapViewer::ZoomToFit() {
  FKeepFitted = true;
  const double w = GetBitmapWidth(), h = GetBitmapHeight();
  const double cw = width(), ch = height();
  // A hidden or collapsed control, or a picture without pixels, has nothing to fit.
  if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0) return;
  double scale = cw / w >= ch / h ? ch / h : cw / w;
  scale = std::clamp(scale, kMinViewScale, kMaxViewScale);
  FScale = scale;
  FOffsetX = -(cw - w * scale) / 2;
  FOffsetY = -(ch - h * scale) / 2;
  FFittedClient = QSize(int(cw), int(ch));
  FFittedBitmap = QSize(int(w), int(h));
  ScaleChanged();
  Invalidate();
}

void TBitmapViewer::ScaleChanged() {
  if (FCursor) FCursor->ViewScaleChanged(FScale);
}

void TBitmapViewer::FitIfDue() {
  if (FKeepFitted && (size() != FFittedClient || QSize(GetBitmapWidth(), GetBitmapHeight()) != FFittedBitmap))
    ZoomToFit();
}

void TBitmapViewer::SetGUICursor(TGUICursor* cursor) {
  if (cursor == FCursor) return;
  FCursor = cursor;
  ScaleChanged();
  Invalidate();
}

void TBitmapViewer::Invalidate() {
  FNeedsRender = true;
  FDirty = QRect();
  FMarked = rect();
  update();
}

void TBitmapViewer::InvalidateBitmapRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (FNeedsRender || FScreen.isNull() || right <= left || bottom <= top) return;
  // The client pixels whose bitmap point falls in the rectangle, one pixel wider on each side for
  // the rounding of the scaled drawing.
  const double x0 = std::floor(double(left) * FScale - FOffsetX) - 1, x1 = std::ceil(double(right) * FScale - FOffsetX) + 1;
  const double y0 = std::floor(double(top) * FScale - FOffsetY) - 1, y1 = std::ceil(double(bottom) * FScale - FOffsetY) + 1;
  const double cw = FScreen.width(), ch = FScreen.height();
  const int32_t l = int32_t(std::clamp(x0, 0.0, cw)), r = int32_t(std::clamp(x1, 0.0, cw));
  const int32_t t = int32_t(std::clamp(y0, 0.0, ch)), b = int32_t(std::clamp(y1, 0.0, ch));
  if (l >= r || t >= b) return;
  const QRect rect(l, t, r - l, b - t);
  FDirty = FDirty.united(rect);
  MarkForPainting(rect);
}

void TBitmapViewer::MarkForPainting(const QRect& r) {
  if (FGathering > 0)
    FGathered = FGathered.united(r);
  else
    HandOver(r);
}

void TBitmapViewer::EndChanges() {
  if (FGathering <= 0 || --FGathering > 0) return;
  if (FGathered.isEmpty()) return;
  HandOver(std::exchange(FGathered, QRect()));
}

void TBitmapViewer::HandOver(const QRect& r) {
  // Pixels within what was handed over since the last paint are painted by the paint already
  // asked for (every paint starts by forgetting the marks): asking again would only cost.
  if (FMarked.contains(r)) return;
  FMarked = FMarked.united(r);
  update(r);
}

bool TBitmapViewer::RenderBackBuffer() {
  if (OnBeginPaint) OnBeginPaint(this);
  const int32_t cw = FScreen.width(), ch = FScreen.height();
  if (!FBitmap) {
    FScreen.fill(0u);
    CanvasChanged(0, 0, cw, ch);
    // The black fill wiped the cursor's image; a later erase must not draw it back.
    if (FCursor) FCursor->ForgetDrawn();
    return false;
  }
  if (FBackBuffer.width() < cw || FBackBuffer.height() < ch) {
    FBackBuffer = QImage(std::max(FBackBuffer.width(), cw), std::max(FBackBuffer.height(), ch), QImage::Format_RGB32);
    FBackCanvas.Attach(Words(FBackBuffer), StrideWords(FBackBuffer), FBackBuffer.width(), FBackBuffer.height());
  }
  FillScaledBitmapRect(*FBitmap, Words(FBackBuffer), StrideWords(FBackBuffer), cw, ch, GetScaledBitmapStep(), 0, 0, cw,
                       ch, kBackground);
  return true;
}

TScaledBitmapStep TBitmapViewer::GetScaledBitmapStep() const { return MakeScaledBitmapStep(FOffsetX, FOffsetY, FScale); }

void TBitmapViewer::PresentBackBuffer() {
  if (OnEndPaint) OnEndPaint(this);
  const int32_t cw = std::min(FScreen.width(), FBackBuffer.width());
  const int32_t ch = std::min(FScreen.height(), FBackBuffer.height());
  for (int32_t y = 0; y < ch; ++y) std::memcpy(FScreen.scanLine(y), FBackBuffer.constScanLine(y), size_t(cw) * 4);
  CanvasChanged(0, 0, FScreen.width(), FScreen.height());
  if (FCursor) {
    FCursor->ForgetDrawn();
    FCursor->Redraw();
  }
}

void TBitmapViewer::Paint() {
  if (RenderBackBuffer()) PresentBackBuffer();
}

QRect TBitmapViewer::RenderScreenRect(const QRect& r) {
  const QRect part = r.intersected(QRect(QPoint(0, 0), FScreen.size()));
  if (!FBitmap || part.isEmpty()) return QRect();
  FillScaledBitmapRect(*FBitmap, Words(FScreen), StrideWords(FScreen), FScreen.width(), FScreen.height(),
                       GetScaledBitmapStep(), part.left(), part.top(), part.right() + 1, part.bottom() + 1, kBackground);
  return part;
}

void TBitmapViewer::RedrawCursorWithin(const QRect& part) {
  // The picture put back wiped the cursor within the part only: it is drawn again there, and its
  // exclusive-or pixels around the part stay as they are.
  if (FCursor && !part.isEmpty()) FCursor->RedrawWithin(part.left(), part.top(), part.right() + 1, part.bottom() + 1);
}

void TBitmapViewer::PaintRect(const QRect& r) { RedrawCursorWithin(RenderScreenRect(r)); }

void TBitmapViewer::WMSize() { Invalidate(); }

// The paint only copies the picture on the screen: the painter needs none of the widget's pen,
// brush and font, whose look-up (palette, style, screen resolution) would cost more than the copy
// of a few pixels.
void TBitmapViewer::initPainter(QPainter*) const {}

void TBitmapViewer::CanvasChanged(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!FPainting) MarkForPainting(QRect(left, top, right - left, bottom - top));
}

void TBitmapViewer::ResizeScreen() {
  const int32_t cw = std::max(width(), 0), ch = std::max(height(), 0);
  if (cw == FScreen.width() && ch == FScreen.height()) return;
  if (cw > 0 && ch > 0) {
    FScreen = QImage(cw, ch, QImage::Format_RGB32);
    FScreen.fill(0u);
    FCanvas.Attach(Words(FScreen), StrideWords(FScreen), cw, ch);
  } else {
    FScreen = QImage();
    FCanvas.Detach();
  }
}

void TBitmapViewer::paintEvent(QPaintEvent* event) {
  FMarked = QRect();
  BringShownUpToDate();
  FitIfDue();
  if (FNeedsRender) {
    FNeedsRender = false;
    FDirty = QRect();
    FPainting = true;
    Paint();
    FPainting = false;
  } else if (!FDirty.isEmpty()) {
    const QRect dirty = std::exchange(FDirty, QRect());
    FPainting = true;
    PaintRect(dirty);
    FPainting = false;
  }
  if (FScreen.isNull()) return;
  QPainter painter(this);
  painter.drawImage(event->rect(), FScreen, event->rect());
}

void TBitmapViewer::resizeEvent(QResizeEvent*) {
  ResizeScreen();
  FitIfDue();
  WMSize();
}

void TBitmapViewer::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (OnMouseDown) OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TBitmapViewer::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (OnMouseMove) OnMouseMove(this, event->modifiers(), p.x(), p.y());
}

void TBitmapViewer::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (OnMouseUp) OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TBitmapViewer::wheelEvent(QWheelEvent* event) {
  bool handled = false;
  const QPoint p = event->position().toPoint();
  if (OnMouseWheel) OnMouseWheel(this, event->modifiers(), event->angleDelta().y(), p.x(), p.y(), handled);
  event->setAccepted(handled);
}

void LetMouseMoveAboutPreview(TBitmapViewer* viewer) {
  struct TDrag {
    bool Dragging = false;
    int LastX = 0, LastY = 0, StartX = 0, StartY = 0;
  };
  // Kept alive by the handlers, which live as long as the viewer.
  auto drag = std::make_shared<TDrag>();
  viewer->OnMouseDown = [drag](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button != Qt::LeftButton) return;
    drag->Dragging = true;
    drag->LastX = drag->StartX = x;
    drag->LastY = drag->StartY = y;
  };
  viewer->OnMouseMove = [viewer, drag](QObject*, Qt::KeyboardModifiers shift, int x, int y) {
    if (!drag->Dragging) return;
    const int dx = x - drag->LastX, dy = y - drag->LastY;
    drag->LastX = x;
    drag->LastY = y;
    if (shift & Qt::ShiftModifier) {
      viewer->ZoomAt(drag->StartX, drag->StartY, 1.0 + dy * 0.01);
    } else {
      double ox = 0, oy = 0;
      viewer->GetOffset(ox, oy);
      viewer->SetOffset(ox - dx, oy - dy);
    }
  };
  viewer->OnMouseUp = [drag](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
    if (button == Qt::LeftButton) drag->Dragging = false;
  };
  viewer->OnMouseWheel = [viewer](QObject*, Qt::KeyboardModifiers, int delta, int, int, bool& handled) {
    viewer->ZoomAt(viewer->width() / 2.0, viewer->height() / 2.0, 1.0 + delta * 0.002);
    handled = true;
  };
}
