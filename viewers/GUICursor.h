#pragma once
// Overlays drawn straight onto a 2D view's canvas: the brush circle of the brush tools and the
// rubber bands of the select tools. Most draw in exclusive-or, so drawing a second time at the same
// place removes the image. The drawn flag tracks whether the image is on the screen now; a repaint
// of the view wipes it and draws it again (ForgetDrawn, Redraw), so erase-before-move never leaves a
// ghost and never erases a picture pixel.
#include <cstdint>
#include <memory>

#include "foundation/geometry/PointGroup.h"
#include "foundation/geometry/Vector.h"
#include "foundation/heightmap/BitmapBoundary.h"

class TPixelCanvas;
class TBitmapViewer;
class TSelectionMask;

class TGUICursor {
public:
  // Not drawn; the last position is (0, 0) until the first draw. A cursor without a canvas draws
  // nothing.
  explicit TGUICursor(TPixelCanvas* canvas) : FCanvas(canvas) {}
  TGUICursor(const TGUICursor&) = delete;
  TGUICursor& operator=(const TGUICursor&) = delete;
  virtual ~TGUICursor() = default;

  // Draws the image at the client position.
  virtual void Draw(int32_t x, int32_t y) = 0;

  // When drawn (and with a canvas): draws again at the last position, which removes an
  // exclusive-or image, and clears the drawn flag.
  void Erase();
  void MarkDrawn() { FDrawn = true; }
  // After a repaint that already wiped the image.
  void ForgetDrawn() { FDrawn = false; }
  // Draws at the last position and sets the drawn flag.
  void Redraw();
  // After the picture was put back within left..right - 1, top..bottom - 1 (wiping the image
  // there and nowhere else): when drawn, draws the image again within that part only; when not,
  // Redraw. Either way the whole image is on the screen afterwards, as after an erase and a
  // redraw, without walking the image twice.
  void RedrawWithin(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // What the main window does on every mouse move over the view: erase, draw at the new point,
  // mark drawn.
  void MoveTo(int32_t x, int32_t y);
  // The view it is drawn over was zoomed (or it was just set as the view's cursor). An image sized
  // in bitmap cells takes the new scale; the others follow the view by themselves.
  virtual void ViewScaleChanged(double) {}

  bool IsDrawn() const { return FDrawn; }
  int32_t GetLastX() const { return FLastX; }
  int32_t GetLastY() const { return FLastY; }
  TPixelCanvas* GetCanvas() const { return FCanvas; }

protected:
  TPixelCanvas* FCanvas;
  int32_t FLastX = 0;
  int32_t FLastY = 0;
  bool FDrawn = false;
};

// The brush circle: an exclusive-or white circle of radius × scale pixels about the position.
class TCircleCursor : public TGUICursor {
public:
  explicit TCircleCursor(TPixelCanvas* canvas) : TGUICursor(canvas) {}
  void Draw(int32_t x, int32_t y) override;
  double GetRadius() const { return FRadius; }
  double GetScale() const { return FScale; }
  // When the value differs: erase, store, redraw.
  void SetRadius(double radius);
  void SetScale(double scale);
  // The circle is the brush's size on the map: it is drawn at the view's zoom from the moment the
  // zoom changes, not only after the next mouse move.
  void ViewScaleChanged(double scale) override { SetScale(scale); }

private:
  double FRadius = 1.0;
  double FScale = 1.0;
};

// The rubber band of the rectangle select tool: from the anchor (a bitmap point, so it follows the
// view's zoom and pan) to the position, in exclusive-or white.
class TSelectRectCursor : public TGUICursor {
public:
  TSelectRectCursor(TBitmapViewer* viewer, const TVector2d& anchor);
  void Draw(int32_t x, int32_t y) override;

private:
  TBitmapViewer* FViewer;
  TVector2d FAnchor;
};

// The lasso of the freehand select tool: the bitmap points visited, one per new cell, drawn as a
// white polyline in copy mode. The position it is drawn at is ignored.
class TSelectFreehandCursor : public TGUICursor {
public:
  TSelectFreehandCursor(TBitmapViewer* viewer, const TVector2d& start);
  void Draw(int32_t x, int32_t y) override;
  // Converts the client point to bitmap coordinates and appends it when its cell (truncated) is not
  // the last one appended.
  void AddPoint(double x, double y);
  const TPointGroup& GetPoints() const { return FPoints; }

private:
  TBitmapViewer* FViewer;
  TPointGroup FPoints;
  int32_t FLastCellX;
  int32_t FLastCellY;
};

// The selection being dragged by the select tool: the selection's outline (turned by the drag
// angle about the centre of its bounds) moved by the drag offset of the position, in exclusive-or
// white.
class TSelectDraggingCursor : public TGUICursor {
public:
  // Traces the mask's outline, and turns it when the angle (degrees, clockwise on screen) is not
  // 0. The anchor is the bitmap point where the drag started; the last position is the anchor on
  // the screen, where the outline shows unmoved.
  TSelectDraggingCursor(TBitmapViewer* viewer, const TSelectionMask& mask, const TVector2d& anchor, float angle);
  void Draw(int32_t x, int32_t y) override;
  // The client point in bitmap coordinates minus the anchor: how far the selection is dragged.
  TVector2d GetDragOffset(int32_t x, int32_t y) const;
  const TBitmapBoundaryList& GetOutline() const { return FOutline; }
  float GetAngle() const { return FAngle; }

private:
  TBitmapViewer* FViewer;
  TBitmapBoundaryList FOutline;
  TVector2d FAnchor;
  float FAngle;
};
