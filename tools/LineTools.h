#pragma once
// The line and road tools. The line tool draws chained straight ramps: each press-drag-release
// lays a strip of the line width whose heights run from the height at its start to the height at
// its end, and the next line starts where the last one ended until NewStart. The road tool lays a
// road along the mouse path (or along straight segments): at each stamp it levels a disc to the
// ground height there plus an adjustment and joins it to the previous stamp by a ramp or by
// smoothing. While a straight line or road is dragged, a rubber line is drawn into the 2D view's
// picture in exclusive-or.
#include <cstdint>
#include <memory>

#include "tools/TerrainTool.h"

class TBoxFilter;
class TBrushBitmap;
class TCircleCursor;

// The rubber line a tool shows, remembered by the picture pixels it was drawn between, so that it
// is removed exactly even after a zoom or pan. A change of the document may redraw the cells under
// it (undo, redo, a new map): Refresh then draws the picture under the line afresh from the map
// and the line once over it, so the next removal leaves nothing of it behind.
class TShownRubberLine {
public:
  // Replaces the shown line (if any) by the one between two view positions.
  void Show(TBitmapViewer* view, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void Hide(TBitmapViewer* view);
  void Refresh(TEditorServices* editor, TBitmapViewer* view);
  bool IsShown() const { return FShown; }

private:
  void Toggle(TBitmapViewer* view) const;
  bool FShown = false;
  int32_t FX0 = 0, FY0 = 0, FX1 = 0, FY1 = 0;
};

class TTerrainLineTool : public TTerrainTool {
public:
  explicit TTerrainLineTool(TEditorServices* editor);
  // Closes an open line: its group is freed and its rubber line removed while the view exists.
  ~TTerrainLineTool() override;

  void MouseDown(int32_t x, int32_t y) override;
  void MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) override;
  void MouseUp(int32_t x, int32_t y) override;
  void Playback(const THMPointGroupList* list) override;
  // Nothing reaches the map before the release, so an open line is closed as NewStart does.
  void EndStroke() override { NewStart(); }

  // Stores a differing width; always hands it to the 3D view's brush circle.
  void SetWidth(int32_t width);
  int32_t GetWidth() const { return FWidth; }
  // Closes an open line: its recorded group is dropped and its rubber line removed; the next
  // press starts a fresh chain.
  void NewStart();
  // The rubber line from the anchor to the last position, in place of the one shown.
  void DrawRubberLine();
  // After undo and redo the picture under an open line may have been redrawn.
  void DocumentChanged() override;

private:
  int32_t FWidth = 10;
  TShownRubberLine FRubber;
};

class TTerrainRoadTool : public TTerrainTool {
public:
  explicit TTerrainRoadTool(TEditorServices* editor);
  // Finishes an open road, takes the brush circle off the view (while the view exists) and
  // removes an open straight road's rubber line.
  ~TTerrainRoadTool() override;

  void MouseDown(int32_t x, int32_t y) override;
  void MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) override;
  void MouseUp(int32_t x, int32_t y) override;
  void Playback(const THMPointGroupList* list) override;
  // A freehand road becomes its undo step; a straight road, which has changed nothing before its
  // release, is dropped with its rubber line.
  void EndStroke() override;

  // Setters of the option bar. A differing height adjustment drops the levelling brush; a
  // differing width resizes the circle and drops both brushes (the width always goes to the 3D
  // view's circle); the edge strength makes a new edge filter. Changing the straight-road mode
  // closes an open road first.
  void SetHeightAdjust(int32_t adjust);
  void SetWidth(int32_t width);
  void SetEdgeSmoothStrength(float strength);
  void SetStraightRoads(bool straight);
  void SetRampMode(bool ramp) { FRampMode = ramp; }
  void SetSmoothEdges(bool smooth) { FSmoothEdges = smooth; }
  int32_t GetHeightAdjust() const { return FHeightAdjust; }
  int32_t GetWidth() const { return FWidth; }
  float GetEdgeSmoothStrength() const { return FEdgeStrength; }
  bool GetStraightRoads() const { return FStraight; }
  bool GetRampMode() const { return FRampMode; }
  bool GetSmoothEdges() const { return FSmoothEdges; }
  const TVector2d& GetLastStamp() const { return FLastStamp; }
  TCircleCursor* GetCursor() const { return FCursor.get(); }

  // Creates the levelling brush (weights set at each stamp) and the smoothing disc of diameter
  // width - 2 (no cells below a width of 3) when they are missing.
  void PrepareBrush();
  // One road stamp at a heightmap position inside the map: the disc levelled to the ground height
  // at its centre plus the adjustment, joined to the last stamp by a ramp (ramp mode) or by
  // smoothing along the segment twice, the edges smoothed when asked. Grows the stroke and the
  // changed rectangle by every cell it touched. The caller moves the last stamp afterwards.
  void StampAt(const TVector2d& p, TStrokeRect& changed);
  // The smoothing brush at every cell of the cell walk from one position to another; the
  // rectangles grow by each stamp.
  void SmoothAlongSegment(const TBrushBitmap& brush, const TBoxFilter& filter, const TVector2d& from,
                          const TVector2d& to, TStrokeRect& changed);
  // The two long edges of the strip of width max(width - 2, 1) between the points, smoothed.
  void SmoothEdges(const TVector2d& from, const TVector2d& to, TStrokeRect& changed);
  // The straight road from the anchor to the last position, stamped every half width plus one
  // cell along the cell walk.
  void BuildStraightRoad(TStrokeRect& changed);
  // The rubber line from the anchor to the last position, in place of the one shown.
  void DrawRubberLine();
  void DocumentChanged() override;

private:
  // The stroke becomes its undo step (or, when no stamp fell on the map, its group is dropped).
  void FinishRoad();
  bool FarEnough(const TVector2d& p) const;
  // Ramps join the levelled discs: their own adjustment is 0.
  static constexpr int32_t RampAdjust = 0;

  std::unique_ptr<TBrushBitmap> FLevelBrush;
  std::unique_ptr<TBrushBitmap> FSmoothBrush;
  std::unique_ptr<TBrushBitmap> FEdgeBrush;
  std::unique_ptr<TBoxFilter> FSmoothFilter;
  std::unique_ptr<TBoxFilter> FEdgeFilter;
  int32_t FHeightAdjust = 0;
  int32_t FWidth = 50;
  bool FRampMode = true;
  bool FSmoothEdges = false;
  float FEdgeStrength = 0.1f;
  bool FStraight = false;
  TVector2d FLastStamp{0, 0};
  std::unique_ptr<TCircleCursor> FCursor;
  TShownRubberLine FRubber;
};
