#pragma once
// The small view that always shows a whole picture scaled to fit, with a yellow frame around it and
// an optional red rectangle on it: in the main window the region of the heightmap being edited (the
// edit window, dragged by the overview tool), in the seamless-bitmap window the crop.
//
// The rectangle is in bitmap pixels (right and bottom exclusive). Whenever it is set while a
// picture is shown it is kept inside the picture, and with snapping on it moves to the nearest
// multiple of its width on each axis.
#include <cstdint>

#include "foundation/AreaRect.h"
#include "viewers/BitmapViewer.h"

class THeightMapOverview : public TBitmapViewer {
  Q_OBJECT
public:
  // No rectangle, snapping off.
  explicit THeightMapOverview(QWidget* owner, TDibBitmap* bitmap = nullptr);
  ~THeightMapOverview() override;

  const TAreaRect& GetViewRect() const { return FViewRect; }
  // Copies the rectangle (one whose set flag is clear hides it); a set one is clamped when a
  // picture is shown. Repaints.
  void SetViewRect(const TAreaRect& rect);
  // Makes the rectangle a square of the side about its centre, then clamps it. Nothing but a
  // repaint when no rectangle is set.
  void SetViewRectSize(int32_t side);
  // Moves the rectangle so that its centre comes to the bitmap point under the client point, and
  // clamps it; the move is taken only when the result lies wholly inside the picture (true then).
  // False, and nothing changes, when no rectangle is set or the result would leave the picture.
  bool CentreViewRectAt(double x, double y);
  // With snapping on, the rectangle moves to the nearest multiple of its width on each axis (a
  // remainder of exactly half its width moves it down), except along an axis where it touches the
  // picture's right or bottom edge; then it is shifted back inside the picture. A rectangle larger
  // than the picture ends past its left or top edge. Without a picture or a set rectangle nothing
  // changes; a rectangle without width is never snapped.
  void ClampViewRect(TAreaRect& rect) const;

  bool GetSnap() const { return FSnap; }
  // Takes effect at the next clamp; the rectangle shown now is left as it is.
  void SetSnap(bool snap) { FSnap = snap; }

protected:
  // The picture, the red rectangle, then the yellow frame from bitmap point (0, -1) to (W, H).
  void Paint() override;
  // The whole picture stays in view whatever the control's size.
  void WMSize() override;

private:
  TAreaRect FViewRect;
  bool FSnap = false;
};
