#include "viewers/GUICursor.h"

#include "foundation/heightmap/SelectionMask.h"
#include "viewers/BitmapViewer.h"
#include "viewers/PixelCanvas.h"
#include "viewers/ScaledBitmap.h"

namespace {

// Sets the pen for one figure and gives the canvas its previous mode and colour back afterwards.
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

private:
  TPixelCanvas& FCanvas;
  TPenMode FMode;
  uint32_t FColour;
};

}  // namespace

void TGUICursor::Erase() {
  if (!FDrawn || !FCanvas) return;
  Draw(FLastX, FLastY);
  FDrawn = false;
}

void TGUICursor::Redraw() {
  Draw(FLastX, FLastY);
  FDrawn = true;
}

void TGUICursor::RedrawWithin(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!FDrawn || !FCanvas) {
    Redraw();
    return;
  }
  FCanvas->SetClip(left, top, right, bottom);
  Draw(FLastX, FLastY);
  FCanvas->ResetClip();
}

void TGUICursor::MoveTo(int32_t x, int32_t y) {
  Erase();
  Draw(x, y);
  MarkDrawn();
}

void TCircleCursor::Draw(int32_t x, int32_t y) {
  if (FCanvas) {
    const double r = FRadius * FScale;
    TPenScope pen(*FCanvas, TPenMode::pmXor, clWhite);
    FCanvas->Ellipse(TruncToInt32(x - r), TruncToInt32(y - r), TruncToInt32(x + r), TruncToInt32(y + r));
  }
  FLastX = x;
  FLastY = y;
}

void TCircleCursor::SetRadius(double radius) {
  if (radius == FRadius) return;
  Erase();
  FRadius = radius;
  Redraw();
}

void TCircleCursor::SetScale(double scale) {
  if (scale == FScale) return;
  Erase();
  FScale = scale;
  Redraw();
}

TSelectRectCursor::TSelectRectCursor(TBitmapViewer* viewer, const TVector2d& anchor)
    : TGUICursor(viewer->GetCanvas()), FViewer(viewer), FAnchor(anchor) {
  const QPoint p = viewer->BitmapToScreen(anchor);
  FLastX = p.x();
  FLastY = p.y();
}

void TSelectRectCursor::Draw(int32_t x, int32_t y) {
  if (FCanvas) {
    const QPoint c = FViewer->BitmapToScreen(FAnchor);
    TPenScope pen(*FCanvas, TPenMode::pmXor, clWhite);
    FCanvas->MoveTo(c.x(), c.y());
    FCanvas->LineTo(c.x(), y);
    FCanvas->LineTo(x, y);
    FCanvas->LineTo(x, c.y());
    FCanvas->LineTo(c.x(), c.y());
  }
  FLastX = x;
  FLastY = y;
}

TSelectFreehandCursor::TSelectFreehandCursor(TBitmapViewer* viewer, const TVector2d& start)
    : TGUICursor(viewer->GetCanvas()),
      FViewer(viewer),
      FLastCellX(TruncToInt32(start.x)),
      FLastCellY(TruncToInt32(start.y)) {
  FPoints.Add(new TVector2d(start));
  const QPoint p = viewer->BitmapToScreen(start);
  FLastX = p.x();
  FLastY = p.y();
}

void TSelectFreehandCursor::AddPoint(double x, double y) {
  const TVector2d b = FViewer->ScreenToBitmap(x, y);
  const int32_t cx = TruncToInt32(b.x), cy = TruncToInt32(b.y);
  if (cx == FLastCellX && cy == FLastCellY) return;
  FLastCellX = cx;
  FLastCellY = cy;
  FPoints.Add(new TVector2d(b));
}

void TSelectFreehandCursor::Draw(int32_t, int32_t) {
  if (!FCanvas || FPoints.Count() == 0) return;
  TPenScope pen(*FCanvas, TPenMode::pmCopy, clWhite);
  const QPoint p0 = FViewer->BitmapToScreen(*FPoints.Points(0));
  FCanvas->MoveTo(p0.x(), p0.y());
  for (int32_t i = 1; i < FPoints.Count(); ++i) {
    const QPoint p = FViewer->BitmapToScreen(*FPoints.Points(i));
    FCanvas->LineTo(p.x(), p.y());
  }
}

TSelectDraggingCursor::TSelectDraggingCursor(TBitmapViewer* viewer, const TSelectionMask& mask,
                                             const TVector2d& anchor, float angle)
    : TGUICursor(viewer->GetCanvas()), FViewer(viewer), FAnchor(anchor), FAngle(angle) {
  mask.TraceOutline(FOutline);
  if (angle != 0) FOutline.Rotate(angle);
  const QPoint p = viewer->BitmapToScreen(anchor);
  FLastX = p.x();
  FLastY = p.y();
}

TVector2d TSelectDraggingCursor::GetDragOffset(int32_t x, int32_t y) const {
  const TVector2d b = FViewer->ScreenToBitmap(x, y);
  return TVector2d(b.x - FAnchor.x, b.y - FAnchor.y);
}

void TSelectDraggingCursor::Draw(int32_t x, int32_t y) {
  if (FCanvas) {
    const TVector2d offset = GetDragOffset(x, y);
    auto toScreen = [&](int32_t px, int32_t py) {
      return FViewer->BitmapToScreen(TVector2d(float(px) + offset.x, float(py) + offset.y));
    };
    TPenScope pen(*FCanvas, TPenMode::pmXor, clWhite);
    for (int32_t i = 0; i < FOutline.Count(); ++i) {
      const TBitmapBoundaryPath& path = *FOutline.Paths(i);
      if (!path.IsClosed()) continue;
      const QPoint start = toScreen(path.GetStart().x, path.GetStart().y);
      FCanvas->MoveTo(start.x(), start.y());
      for (int32_t k = 0; k < path.Count(); ++k) {
        const QPoint p = toScreen(path.Edges(k)->x2, path.Edges(k)->y2);
        FCanvas->LineTo(p.x(), p.y());
      }
    }
  }
  FLastX = x;
  FLastY = y;
}
