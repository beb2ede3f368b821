#include "viewers/HeightMapOverview.h"

#include <algorithm>

#include "foundation/geometry/Vector.h"
#include "viewers/PixelCanvas.h"
#include "viewers/ScaledBitmap.h"

namespace {

int32_t Saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The rectangle's four numbers, wide enough that shifting never overflows.
struct TWideRect {
  int64_t Left, Top, Right, Bottom;
  explicit TWideRect(const TAreaRect& r) : Left(r.Left), Top(r.Top), Right(r.Right), Bottom(r.Bottom) {}
  void Shift(int64_t dx, int64_t dy) {
    Left += dx;
    Right += dx;
    Top += dy;
    Bottom += dy;
  }
  void StoreIn(TAreaRect& r) const {
    r.Left = Saturate(Left);
    r.Top = Saturate(Top);
    r.Right = Saturate(Right);
    r.Bottom = Saturate(Bottom);
  }
};

// How far one axis moves to the nearest multiple of the step d: a remainder (sign of the start) of
// more than half goes up, up to half goes down; none when the end already touches the map's far
// edge, so a rectangle at the edge of a map whose size is no multiple of d stays there.
int64_t SnapShift(int64_t start, int64_t end, int64_t limit, int64_t d) {
  int64_t b = start % d;
  if (b == 0 || end == limit) return 0;
  return d / 2 < b ? d - b : -b;
}

}  // namespace

THeightMapOverview::THeightMapOverview(QWidget* owner, TDibBitmap* bitmap) : TBitmapViewer(owner, bitmap) {}

THeightMapOverview::~THeightMapOverview() = default;

void THeightMapOverview::ClampViewRect(TAreaRect& rect) const {
  if (!rect.Set || !GetBitmap()) return;
  const int64_t w = GetBitmapWidth(), h = GetBitmapHeight();
  TWideRect r(rect);
  const int64_t d = r.Right - r.Left;
  // The callers' rectangles are 32 to 512 wide; one without width has no grid to snap to.
  if (FSnap && d > 0) r.Shift(SnapShift(r.Left, r.Right, w, d), SnapShift(r.Top, r.Bottom, h, d));
  if (r.Left < 0) r.Shift(-r.Left, 0);
  if (r.Right > w) r.Shift(w - r.Right, 0);
  if (r.Top < 0) r.Shift(0, -r.Top);
  if (r.Bottom > h) r.Shift(0, h - r.Bottom);
  r.StoreIn(rect);
}

void THeightMapOverview::SetViewRect(const TAreaRect& rect) {
  FViewRect = rect;
  if (FViewRect.Set && GetBitmap()) ClampViewRect(FViewRect);
  Invalidate();
}

void THeightMapOverview::SetViewRectSize(int32_t side) {
  if (FViewRect.Set) {
    TWideRect r(FViewRect);
    const int64_t cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    r.Left = cx - side / 2;
    r.Top = cy - side / 2;
    r.Right = r.Left + side;
    r.Bottom = r.Top + side;
    r.StoreIn(FViewRect);
    ClampViewRect(FViewRect);
  }
  Invalidate();
}

bool THeightMapOverview::CentreViewRectAt(double x, double y) {
  if (!FViewRect.Set || !GetBitmap()) return false;
  const TVector2d p = ScreenToBitmap(x, y);
  TWideRect r(FViewRect);
  r.Shift(int64_t(TruncToInt32(p.x)) - (r.Left + r.Right) / 2, int64_t(TruncToInt32(p.y)) - (r.Top + r.Bottom) / 2);
  TAreaRect moved = FViewRect;
  r.StoreIn(moved);
  ClampViewRect(moved);
  if (moved.Left < 0 || moved.Right > GetBitmapWidth() || moved.Top < 0 || moved.Bottom > GetBitmapHeight())
    return false;
  FViewRect = moved;
  Invalidate();
  return true;
}

void THeightMapOverview::Paint() {
  if (!RenderBackBuffer()) return;
  TPixelCanvas& back = *GetBackBufferCanvas();
  const TPenMode mode = back.GetPenMode();
  const uint32_t colour = back.GetPenColour();
  const auto outline = [&](QPoint a, QPoint b) {
    back.MoveTo(a.x(), a.y());
    back.LineTo(a.x(), b.y());
    back.LineTo(b.x(), b.y());
    back.LineTo(b.x(), a.y());
    back.LineTo(a.x(), a.y());
  };
  back.SetPenMode(TPenMode::pmCopy);
  if (FViewRect.Set) {
    back.SetPenColour(clRed);
    outline(BitmapToScreen(TVector2d(float(FViewRect.Left), float(FViewRect.Top))),
            BitmapToScreen(TVector2d(float(FViewRect.Right), float(FViewRect.Bottom))));
  }
  // The top line lies one row above the map: the frame has always been drawn so.
  back.SetPenColour(clYellow);
  outline(BitmapToScreen(TVector2d(0, -1)),
          BitmapToScreen(TVector2d(float(GetBitmapWidth()), float(GetBitmapHeight()))));
  back.SetPenMode(mode);
  back.SetPenColour(colour);
  PresentBackBuffer();
}

void THeightMapOverview::WMSize() {
  ZoomToFit();
  TBitmapViewer::WMSize();
}
