#pragma once
// The control every 2D picture of the editor is shown in: a window-system bitmap that it does not
// own, scaled by a zoom factor and shifted by a pan offset, drawn through a 32-bit back buffer, with
// at most one cursor overlay on top.
//
// Coordinates: the client point (x, y) shows the bitmap point ((x + offset x) / scale,
// (y + offset y) / scale); the bitmap point (u, v) lies at the client point
// (u * scale - offset x, v * scale - offset y), truncated toward zero.
//
// What is on the screen is kept in a picture of the client's size (the control's canvas). Painting
// the whole renders the bitmap into the back buffer and copies it there, a part is drawn there
// straight (its overlays clipped to it); a cursor draws on the canvas straight
// away (mostly in exclusive-or), and only the pixels it touched are shown again, so moving a cursor
// never repaints the picture.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <functional>

#include "components/ComponentEvents.h"
#include "foundation/geometry/Vector.h"
#include "viewers/PixelCanvas.h"
#include "viewers/ScaledBitmap.h"

class TDibBitmap;
class TGUICursor;

using TViewMouseEvent =
    std::function<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;
using TViewMouseMoveEvent = std::function<void(QObject* sender, Qt::KeyboardModifiers shift, int x, int y)>;
using TViewMouseWheelEvent =
    std::function<void(QObject* sender, Qt::KeyboardModifiers shift, int delta, int x, int y, bool& handled)>;

class TBitmapViewer : public QWidget {
  Q_OBJECT
public:
  explicit TBitmapViewer(QWidget* owner, TDibBitmap* bitmap = nullptr);
  ~TBitmapViewer() override;

  TDibBitmap* GetBitmap() const { return FBitmap; }
  // Does not repaint: the caller invalidates.
  void SetBitmap(TDibBitmap* bitmap) { FBitmap = bitmap; }
  int32_t GetBitmapWidth() const;
  int32_t GetBitmapHeight() const;

  double GetScale() const { return FScale; }
  // Ignored when the value equals the current scale or lies outside kMinViewScale..kMaxViewScale
  // (0 and negative values included).
  void SetScale(double scale, bool invalidate);
  void GetOffset(double& x, double& y) const {
    x = FOffsetX;
    y = FOffsetY;
  }
  // Stores the offset and repaints.
  void SetOffset(double x, double y);

  TVector2d ScreenToBitmap(double x, double y) const { return ScreenToBitmap(x, y, FScale); }
  TVector2d ScreenToBitmap(double x, double y, double scale) const;
  QPoint BitmapToScreen(const TVector2d& p) const;

  // Multiplies the scale by the factor keeping the bitmap point under the client point in place.
  // Nothing happens when the new scale would be out of bounds.
  void ZoomAt(double x, double y, double factor);
  // Shows the whole bitmap as large as it fits, centred, now and again whenever the control or the
  // bitmap changes size (the window showing at its real size or maximized, a bar docking above the
  // view, a picture made at another size), until the view is zoomed or panned: a view that shows
  // the whole picture keeps showing it. Without a bitmap, or while the control or the bitmap has
  // no pixels, the fit waits for them.
  void ZoomToFit();
  // The same as ZoomToFit, for the callers that say they mean the view to stay fitted.
  void KeepFitted() { ZoomToFit(); }
  bool KeptFitted() const { return FKeepFitted; }

  TGUICursor* GetGUICursor() const { return FCursor; }
  // Stores the cursor (not owned) and repaints, only when it differs from the current one.
  void SetGUICursor(TGUICursor* cursor);

  // The control's canvas: what is on the screen. Cursors draw here.
  TPixelCanvas* GetCanvas() { return &FCanvas; }
  // The back buffer's canvas, for a subclass's overlays between the two halves of a whole paint.
  TPixelCanvas* GetBackBufferCanvas() { return &FBackCanvas; }
  QSize GetBackBufferSize() const { return FBackBuffer.size(); }
  // A copy of what the control shows now.
  QImage GetScreenImage() const { return FScreen.copy(); }

  // The two halves of painting: the first fires OnBeginPaint and draws the scaled bitmap into the
  // back buffer (false, with the screen filled black, when there is no bitmap); the second fires
  // OnEndPaint, copies the back buffer to the screen and puts the cursor back on top.
  bool RenderBackBuffer();
  void PresentBackBuffer();
  // Marks the whole picture for painting again.
  void Invalidate();
  // Marks for painting again only the client pixels that show the bitmap pixels left..right - 1,
  // top..bottom - 1: a change of a few cells repaints a few pixels, whatever the bitmap's size.
  void InvalidateBitmapRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Between these two, the parts marked for painting again (by InvalidateBitmapRect and by
  // cursors drawing on the canvas) are gathered into one rectangle and handed to the window
  // system once, at the end: one mouse move marks its brush's rectangle and the cursor's old and
  // new place, and every mark costs a region update of its own. Pairs may nest.
  void BeginChanges() { ++FGathering; }
  void EndChanges();
  // The client pixels handed to the window system for painting since the last paint (the whole
  // client when it is all due): what the next paint covers.
  QRect MarkedRect() const { return FMarked; }

  // The owner's changes to the bitmap that it left to the next paint are made now: at the start of
  // every paint, and by whoever draws on the bitmap itself (BringBitmapUpToDate).
  TNotifyEvent OnBitmapDue;
  void BringBitmapUpToDate() {
    if (OnBitmapDue) OnBitmapDue(this);
  }
  // What a paint needs of those changes: the bitmap pixels the control shows (ShownBitmapCells of
  // its client area and scaled step). Every paint starts with it; without a handler of its own
  // the whole bitmap is brought up to date.
  TNotifyEvent OnShownDue;
  void BringShownUpToDate() {
    if (OnShownDue)
      OnShownDue(this);
    else
      BringBitmapUpToDate();
  }
  // The step of the scaled drawing (MakeScaledBitmapStep of the offset and the scale) and the
  // client area it fills.
  TScaledBitmapStep GetScaledBitmapStep() const;
  QSize GetClientSize() const { return FScreen.size(); }

  TNotifyEvent OnBeginPaint;
  TNotifyEvent OnEndPaint;
  TViewMouseEvent OnMouseDown;
  TViewMouseMoveEvent OnMouseMove;
  TViewMouseEvent OnMouseUp;
  TViewMouseWheelEvent OnMouseWheel;

protected:
  // The whole of painting: RenderBackBuffer, and when it returned true PresentBackBuffer. A subclass
  // draws its overlays on the back buffer's canvas in between.
  virtual void Paint();
  // The painting of a part of the client area (the rectangle marked by InvalidateBitmapRect):
  // RenderScreenRect, then RedrawCursorWithin. A subclass puts its overlays back between, on the
  // control's canvas clipped to the part: a few pixels are drawn once, straight where they show,
  // without the back buffer's fill and copy.
  virtual void PaintRect(const QRect& r);
  // Draws the scaled bitmap (black where it shows none) straight onto the screen within the
  // rectangle, and returns the part drawn: the rectangle within the client area, empty without a
  // bitmap.
  QRect RenderScreenRect(const QRect& r);
  // Puts the cursor back within a part that RenderScreenRect drew.
  void RedrawCursorWithin(const QRect& part);
  // The reaction to a size change: the viewer repaints.
  virtual void WMSize();

  void paintEvent(QPaintEvent* event) override;
  void initPainter(QPainter* painter) const override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  void CanvasChanged(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void MarkForPainting(const QRect& r);
  // Marks the rectangle and hands it to the window system for painting.
  void HandOver(const QRect& r);
  void ResizeScreen();
  // Fits again when kept fitted and the control's or the bitmap's size is not the one last fitted.
  void FitIfDue();
  // The scale changed: the cursor is told (a brush circle is sized by it).
  void ScaleChanged();

  TDibBitmap* FBitmap;
  double FOffsetX = 0;
  double FOffsetY = 0;
  double FScale = 1.0;
  TGUICursor* FCursor = nullptr;
  QImage FBackBuffer;  // grows only
  QImage FScreen;      // the client area as shown
  TPixelCanvas FBackCanvas;
  TPixelCanvas FCanvas;
  bool FNeedsRender = true;
  QRect FDirty;  // the part to paint again when the whole is not due
  bool FPainting = false;
  int32_t FGathering = 0;
  QRect FGathered;
  QRect FMarked;
  bool FKeepFitted = false;
  QSize FFittedClient, FFittedBitmap;
};

// BeginChanges and EndChanges of a viewer (none: nothing) over a scope.
class TViewerChanges {
public:
  explicit TViewerChanges(TBitmapViewer* viewer) : FViewer(viewer) {
    if (FViewer) FViewer->BeginChanges();
  }
  ~TViewerChanges() {
    if (FViewer) FViewer->EndChanges();
  }
  TViewerChanges(const TViewerChanges&) = delete;
  TViewerChanges& operator=(const TViewerChanges&) = delete;

private:
  TBitmapViewer* FViewer;
};

// Lets a person look about a preview viewer with the mouse alone: a left drag pans the picture, and
// with Shift held zooms about where the drag began, one percent per pixel of vertical movement;
// the wheel zooms about the viewer's centre, 0.2 percent per step of the wheel amount. Takes over
// the viewer's mouse and wheel events.
void LetMouseMoveAboutPreview(TBitmapViewer* viewer);
