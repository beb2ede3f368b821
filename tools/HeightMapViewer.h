#pragma once
// The editor's 2D view of the heightmap: the zoomable, pannable bitmap viewer with three things
// drawn over the picture: a yellow frame around the heightmap, a red marker with a direction line
// for the 3D camera, and the outline of the selection as marching ants (5 black and 3 white pixels
// that move two pixels along the outline on every tick of a 100 ms timer).
//
// The frame and the marker are drawn into the back buffer, so every repaint brings them back. The
// ants are drawn onto the control's canvas, over what is presented: a tick redraws only the ants,
// never the picture, so its cost follows the outline's length on the screen, not the map's size.
#include <QPoint>
#include <cstdint>

#include "foundation/geometry/Vector.h"
#include "foundation/heightmap/BitmapBoundary.h"
#include "viewers/BitmapViewer.h"

class QTimer;
class TSelectionMask;

class THeightMapViewer : public TBitmapViewer {
  Q_OBJECT
public:
  // Frame shown, marker hidden at (0, 0) with no direction, no selection, the ants timer stopped.
  explicit THeightMapViewer(QWidget* owner, TDibBitmap* bitmap = nullptr);
  ~THeightMapViewer() override;

  // The marker: a red 6 x 6 square at the heightmap position and a line from its centre along the
  // direction (heightmap units per unit of length). Both are stored and the view repaints.
  void SetMarker(const TVector2d& position, const TVector2d& direction);
  const TVector2d& GetMarkerPosition() const { return FMarkerPosition; }
  const TVector2d& GetMarkerDirection() const { return FMarkerDirection; }
  // (length * direction x, length * direction y), each truncated toward zero (saturated to the
  // int32 range).
  QPoint GetMarkerOffset(double length) const;
  // Showing or hiding the marker or the frame repaints when the state changes.
  bool GetMarkerShown() const { return FMarkerShown; }
  void SetMarkerShown(bool shown);
  bool GetFrameShown() const { return FFrameShown; }
  void SetFrameShown(bool shown);

  // A new selection (or none): the old outline is dropped; a mask's outline is traced and the ants
  // start at the current start pattern with the timer running; without a mask the timer stops. The
  // view repaints. The mask is not kept.
  void SetSelection(const TSelectionMask* mask);
  // The traced outline the ants run along (empty without a selection).
  const TBitmapBoundaryList& GetOutline() const { return FOutline; }

  // The timer that moves the ants, owned by the view; it runs exactly while a selection is shown.
  QTimer* GetAntsTimer() const { return FAntsTimer; }
  bool AntsRunning() const;
  // One tick of the timer: advances the start pattern by two pixels (128, 32, 8, 2, 128, ...) and
  // draws the ants again over what is on the screen. The timer calls it; tests call it directly.
  void AntsTick();
  // Draws the ants on the control's canvas, each path starting at the start pattern. Nothing
  // without a picture or without an outline.
  void DrawAnts();
  // The dash pattern every path starts with (one set bit; bits 5 to 7 mean white).
  uint8_t GetStartPattern() const { return FStartPattern; }

protected:
  // The picture, the frame and the marker through the back buffer, then the ants on top.
  void Paint() override;
  void PaintRect(const QRect& r) override;

private:
  // The frame and the marker, on the back buffer (a whole paint) or on the screen (a part).
  void DrawOverlays(TPixelCanvas& canvas);
  TVector2d FMarkerPosition;
  TVector2d FMarkerDirection;
  bool FMarkerShown = false;
  bool FFrameShown = true;
  QTimer* FAntsTimer;
  TBitmapBoundaryList FOutline;
  uint8_t FRunningPattern = 128;
  uint8_t FStartPattern = 128;
};
