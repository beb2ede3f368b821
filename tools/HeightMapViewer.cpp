#include "tools/HeightMapViewer.h"

#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "foundation/heightmap/SelectionMask.h"
#include "viewers/PixelCanvas.h"
#include "viewers/ScaledBitmap.h"

namespace {

constexpr int kAntsInterval = 100;  // ms between two steps of the ants
constexpr uint8_t kFirstPattern = 128;
constexpr uint8_t kWhiteBits = 0xE0;
constexpr double kMarkerLineLength = 20;
constexpr int32_t kMarkerHalfSize = 3;

int32_t Saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// One pixel further along the dash pattern: the set bit moves up, and past the top it starts again
// at the bottom.
uint8_t StepPattern(uint8_t pattern) {
  const uint8_t next = uint8_t(pattern << 1);
  return next == 0 ? 1 : next;
}

// The pattern after `count` pixels. The pattern holds one set bit, so it repeats every 8 pixels:
// pixels off the screen advance it without being walked one by one.
uint8_t AdvancePattern(uint8_t pattern, int64_t count) {
  for (int64_t i = count % 8; i > 0; --i) pattern = StepPattern(pattern);
  return pattern;
}

// Sets the pen for one figure and gives the canvas its previous mode and colour back afterwards, so
// that whoever draws on the same canvas next finds it as it left it.
class TPenScope {
public:
  TPenScope(TPixelCanvas& canvas, TPenMode mode, uint32_t colour)
      : FCanvas(canvas), FMode(canvas.GetPenMode()), FColour(canvas.GetPenColour()) {
    canvas.SetPenMode(mode);
    canvas.SetPenColour(colour);
  }
  ~TPenScope() {
    FCanvas.SetPenMode(FMode);
    FCanvas.SetPenColour(FColour);
  }
  TPenScope(const TPenScope&) = delete;
  TPenScope& operator=(const TPenScope&) = delete;

private:
  TPixelCanvas& FCanvas;
  TPenMode FMode;
  uint32_t FColour;
};

// The outline of the rectangle with the corners a and b as four lines, each end point left out, so
// every pixel of the outline is drawn once.
void DrawOutline(TPixelCanvas& canvas, QPoint a, QPoint b) {
  canvas.MoveTo(a.x(), a.y());
  canvas.LineTo(a.x(), b.y());
  canvas.LineTo(b.x(), b.y());
  canvas.LineTo(b.x(), a.y());
  canvas.LineTo(a.x(), a.y());
}

}  // namespace

THeightMapViewer::THeightMapViewer(QWidget* owner, TDibBitmap* bitmap)
    : TBitmapViewer(owner, bitmap), FAntsTimer(new QTimer(this)) {
  FAntsTimer->setInterval(kAntsInterval);
  connect(FAntsTimer, &QTimer::timeout, this, [this] { AntsTick(); });
}

// The outline's paths are deleted by the list; the timer goes with the view as its child.
THeightMapViewer::~THeightMapViewer() { FAntsTimer->stop(); }

void THeightMapViewer::SetMarker(const TVector2d& position, const TVector2d& direction) {
  FMarkerPosition = position;
  FMarkerDirection = direction;
  Invalidate();
}

QPoint THeightMapViewer::GetMarkerOffset(double length) const {
  return QPoint(TruncToInt32(length * double(FMarkerDirection.x)), TruncToInt32(length * double(FMarkerDirection.y)));
}

void THeightMapViewer::SetMarkerShown(bool shown) {
  if (shown == FMarkerShown) return;
  FMarkerShown = shown;
  Invalidate();
}

void THeightMapViewer::SetFrameShown(bool shown) {
  if (shown == FFrameShown) return;
  FFrameShown = shown;
  Invalidate();
}

void THeightMapViewer::SetSelection(const TSelectionMask* mask) {
  FOutline.DeleteAll();
  if (mask) {
    mask->TraceOutline(FOutline);
    FRunningPattern = FStartPattern;
    FAntsTimer->start();
  } else {
    FAntsTimer->stop();
  }
  Invalidate();
}

bool THeightMapViewer::AntsRunning() const { return FAntsTimer->isActive(); }

void THeightMapViewer::AntsTick() {
  FStartPattern = uint8_t(FStartPattern >> 2);
  if (FStartPattern == 0) FStartPattern = kFirstPattern;
  DrawAnts();
}

void THeightMapViewer::Paint() {
  if (!RenderBackBuffer()) return;
  DrawOverlays(*GetBackBufferCanvas());
  PresentBackBuffer();
  DrawAnts();
}

void THeightMapViewer::PaintRect(const QRect& r) {
  const QRect part = RenderScreenRect(r);
  if (part.isEmpty()) return;
  // The frame and the marker are drawn with the copy pen: drawn again within the part just
  // rendered, they put back its pixels of them, as the whole paint's back buffer has them under
  // the cursor and the ants, and the walk costs the part's size, not the frame's.
  TPixelCanvas& canvas = *GetCanvas();
  canvas.SetClip(part.left(), part.top(), part.right() + 1, part.bottom() + 1);
  DrawOverlays(canvas);
  canvas.ResetClip();
  RedrawCursorWithin(part);
  DrawAnts();
}

void THeightMapViewer::DrawOverlays(TPixelCanvas& canvas) {
  if (FFrameShown) {
    // The top line lies one row above the map: the frame has always been drawn so.
    TPenScope pen(canvas, TPenMode::pmCopy, clYellow);
    DrawOutline(canvas, BitmapToScreen(TVector2d(0, -1)),
                BitmapToScreen(TVector2d(float(GetBitmapWidth()), float(GetBitmapHeight()))));
  }
  if (FMarkerShown) {
    const QPoint c = BitmapToScreen(FMarkerPosition);
    const int64_t cx = c.x(), cy = c.y();
    canvas.FillRect(Saturate(cx - kMarkerHalfSize), Saturate(cy - kMarkerHalfSize), Saturate(cx + kMarkerHalfSize),
                    Saturate(cy + kMarkerHalfSize), clRed);
    const QPoint o = GetMarkerOffset(kMarkerLineLength);
    TPenScope pen(canvas, TPenMode::pmCopy, clRed);
    canvas.MoveTo(c.x(), c.y());
    canvas.LineTo(Saturate(cx + o.x()), Saturate(cy + o.y()));
  }
}

void THeightMapViewer::DrawAnts() {
  if (!GetBitmap() || FOutline.Count() == 0) return;
  TPixelCanvas& canvas = *GetCanvas();
  if (!canvas.HasSurface()) return;
  const int64_t width = canvas.Width(), height = canvas.Height();

  // Each pixel is its own change; the window is told once per edge instead, so a long outline
  // does not pile up thousands of one-pixel repaint regions on every tick.
  auto notify = std::exchange(canvas.OnChanged, nullptr);
  struct TRestore {
    TPixelCanvas& Canvas;
    decltype(notify)& Notify;
    ~TRestore() { Canvas.OnChanged = std::move(Notify); }
  } restore{canvas, notify};

  for (int32_t p = 0; p < FOutline.Count(); ++p) {
    const TBitmapBoundaryPath& path = *FOutline.Paths(p);
    FRunningPattern = FStartPattern;
    for (int32_t e = 0; e < path.Count(); ++e) {
      const TBitmapBoundaryEdge& edge = *path.Edges(e);
      const QPoint a = BitmapToScreen(TVector2d(float(edge.x1), float(edge.y1)));
      const QPoint b = BitmapToScreen(TVector2d(float(edge.x2), float(edge.y2)));
      // The pixels from a to b, b left out, stepping along the longer axis (the window system's
      // line walker). Only the steps whose pixels can be on the screen are walked; the pattern
      // jumps over the rest.
      const int64_t x0 = a.x(), y0 = a.y(), x1 = b.x(), y1 = b.y();
      const bool xMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
      const int64_t ma0 = xMajor ? x0 : y0, mi0 = xMajor ? y0 : x0;
      const int64_t dMa = std::llabs(xMajor ? x1 - x0 : y1 - y0), dMi = std::llabs(xMajor ? y1 - y0 : x1 - x0);
      const int64_t sMa = (xMajor ? x1 > x0 : y1 > y0) ? 1 : -1, sMi = (xMajor ? y1 > y0 : x1 > x0) ? 1 : -1;
      const int64_t majorSize = xMajor ? width : height, minorSize = xMajor ? height : width;
      int64_t i0, i1;
      if (sMa > 0) {
        i0 = std::max<int64_t>(0, -ma0);
        i1 = std::min<int64_t>(dMa, majorSize - ma0);
      } else {
        i0 = std::max<int64_t>(0, ma0 - (majorSize - 1));
        i1 = std::min<int64_t>(dMa, ma0 + 1);
      }
      if (i0 >= i1) {
        FRunningPattern = AdvancePattern(FRunningPattern, dMa);
        continue;
      }
      FRunningPattern = AdvancePattern(FRunningPattern, i0);
      int64_t k = dMa > 0 ? (2 * dMi * i0 + dMa - 1) / (2 * dMa) : 0;
      int64_t err = 2 * dMi * i0 - 2 * dMa * k;
      int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
      for (int64_t i = i0; i < i1; ++i) {
        FRunningPattern = StepPattern(FRunningPattern);
        const int64_t mi = mi0 + sMi * k;
        if (mi >= 0 && mi < minorSize) {
          const int32_t x = int32_t(xMajor ? ma0 + sMa * i : mi), y = int32_t(xMajor ? mi : ma0 + sMa * i);
          canvas.FillRect(x, y, x + 1, y + 1, (FRunningPattern & kWhiteBits) ? clWhite : clBlack);
          left = std::min<int64_t>(left, x);
          top = std::min<int64_t>(top, y);
          right = std::max<int64_t>(right, x + 1);
          bottom = std::max<int64_t>(bottom, y + 1);
        }
        err += 2 * dMi;
        if (err > dMa) {
          ++k;
          err -= 2 * dMa;
        }
      }
      FRunningPattern = AdvancePattern(FRunningPattern, dMa - i1);
      if (notify && left < right) notify(int32_t(left), int32_t(top), int32_t(right), int32_t(bottom));
    }
  }
}
