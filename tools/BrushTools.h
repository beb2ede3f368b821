#pragma once
// The brush tools: build (raises), dig (lowers), level (flattens to one height), smooth and
// sharpen (filter) and noise (roughens). Each stamps its brush onto the live heightmap at the
// press, at every cell along the mouse path, and (build, dig, smooth, sharpen) again and again
// while the mouse is held still; a whole stroke becomes one undo step.
//
// A tool is created with its defaults; its option bar restores the saved settings through the
// setters below, and the brush is rebuilt at the next stroke after any setting it depends on
// changed.
#include <chrono>
#include <cstdint>
#include <memory>

#include "foundation/SimpleString.h"
#include "tools/TerrainTool.h"

class QTimer;
class TBitmap32;
class TBoxFilter;
class TBrushBitmap;
class TCircleCursor;
class TSelectionMask;
class TTerrainHeightMap;

// The stroke protocol the six brush tools share: the brush, its circle in the 2D view, the
// stroke, the repeat timer, recording and playback.
class TTerrainBrushTool : public TTerrainTool {
public:
  // Repeating tools own a timer that stamps again while the mouse is held still; the up point is
  // recorded by the tools that say so.
  TTerrainBrushTool(TToolId id, TEditorServices* editor, bool repeats, bool recordsUpPoint);
  // Finishes an open stroke, takes the brush circle off the view (while the view exists) and
  // frees it.
  ~TTerrainBrushTool() override;

  void MouseDown(int32_t x, int32_t y) override;
  void MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) override;
  void MouseUp(int32_t x, int32_t y) override;
  void Playback(const THMPointGroupList* list) override;
  void EndStroke() override;

  // When the value differs: stored, the circle resized, the brush dropped. Always handed to the
  // 3D view's brush circle.
  void SetWidth(int32_t width);
  int32_t GetWidth() const { return FWidth; }

  // Builds the brush when none is held.
  void PrepareBrush();
  // The brush stamp at one heightmap position: the tool's operation at its cell, the stroke and
  // the changed rectangle grown by the brush's rectangle there, the objects in the changed
  // rectangle placed again.
  void ApplyBrushAt(const TVector2d& p, TStrokeRect& changed);
  // The end of a stroke: its undo step (cells after from the live map, before from the shadow
  // copy), objects placed again, the 3D view repainted, the step pushed, the document modified,
  // the 2D picture redrawn and the shadow copy committed.
  void FinishStroke();

  // The repeat: the stamp of the press again at the last position, then every 100 ms. The timer
  // calls it; tests call it directly.
  void RepeatTimerTick();
  // None for the tools that do not repeat.
  QTimer* GetRepeatTimer() const { return FTimer.get(); }

  const TBrushBitmap* GetBrush() const { return FBrush.get(); }
  TCircleCursor* GetCursor() const { return FCursor.get(); }

protected:
  // Gives the new brush (of the width's diameter) its weights.
  virtual void ShapeBrush(TBrushBitmap& brush) = 0;
  // The tool's heightmap operation with the brush at a cell.
  virtual void ApplyOperation(TTerrainHeightMap& map, const TBrushBitmap& brush, const TSelectionMask* mask, int32_t x,
                              int32_t y) = 0;
  // Before the brush is prepared at a press (the level tool picks its height here).
  virtual void StrokeStarting(const TVector2d&) {}
  // Before each group of a playback, at its first point.
  virtual void GroupStarting(const TVector2d&) {}
  // After each group of a playback, with its stroke rectangle.
  virtual void GroupDone(const TStrokeRect&) {}
  int32_t Reach() const override { return FWidth / 2 + 2; }
  void DropBrush();

  int32_t FWidth = 50;

private:
  // The press step: brush ready, the position shown, one stamp, the 3D terrain refreshed.
  void StampAtView(int32_t x, int32_t y);
  void Restart(int interval);
  // The timer's timeout: a wait for stillness that a later move cut short waits out the rest of
  // its time from that move; otherwise the repeat.
  void RepeatTimerFired();

  std::unique_ptr<TBrushBitmap> FBrush;
  std::unique_ptr<TCircleCursor> FCursor;
  std::unique_ptr<QTimer> FTimer;
  // The timer is waiting for the mouse to stay still (not repeating yet), and since when the mouse
  // has been still: a move while it waits only notes the time, as restarting a timer at every
  // move costs more than the rest of the move's bookkeeping.
  bool FWaitingForStill = false;
  std::chrono::steady_clock::time_point FStillSince;
  bool FRecordsUpPoint;
};

// Shapes of the build and dig brushes.
enum : uint8_t { BuildShapeRound = 0, BuildShapePoint = 1, BuildShapeFlat = 2, BuildShapeCustom = 4 };

class TTerrainBuildTool : public TTerrainBrushTool {
public:
  explicit TTerrainBuildTool(TEditorServices* editor, TToolId id = tiBuild);
  ~TTerrainBuildTool() override;

  // Each stores a differing value and drops the brush.
  void SetStrength(int32_t strength);
  // 0 round, 1 point, 2 flat, 4 custom; any other value builds a round brush.
  void SetShape(uint8_t shape);
  void SetUseFixedHeight(bool use);
  void SetFixedHeight(int32_t height);
  int32_t GetStrength() const { return FStrength; }
  uint8_t GetShape() const { return FShape; }
  bool GetUseFixedHeight() const { return FUseFixedHeight; }
  int32_t GetFixedHeight() const { return FFixedHeight; }

  // The custom brush: the names of the paint brush group and brush it comes from (kept for the
  // option bar), and its image, of which the tool keeps a copy (none: a brush of zero weights).
  void SetBrushGroup(const TSimpleString& group);
  void SetBrushName(const TSimpleString& name);
  const TSimpleString& GetBrushGroup() const { return FBrushGroup; }
  const TSimpleString& GetBrushName() const { return FBrushName; }
  void SetCustomImage(const TBitmap32* image);
  const TBitmap32* GetCustomImage() const { return FCustomImage.get(); }
  // The 20 x 20 picture of the custom brush button: cleared, the custom image drawn into the
  // region from 0.1 to 1.0 of each side.
  void DrawCustomBrushGlyph(TBitmap32& glyph) const;

protected:
  void ShapeBrush(TBrushBitmap& brush) override;
  void ApplyOperation(TTerrainHeightMap& map, const TBrushBitmap& brush, const TSelectionMask* mask, int32_t x,
                      int32_t y) override;
  // The strength the brush is built with (the dig tool's is negated).
  virtual int32_t BrushStrength() const { return FStrength; }

  int32_t FStrength = 100;
  uint8_t FShape = BuildShapeRound;
  bool FUseFixedHeight = false;
  int32_t FFixedHeight = 0;
  TSimpleString FBrushGroup;
  TSimpleString FBrushName;
  std::unique_ptr<TBitmap32> FCustomImage;
  std::unique_ptr<TBitmap32> FSizedCustomImage;
};

// Build with the strength negated: lowers, and with the fixed height digs down to it.
class TTerrainDigTool : public TTerrainBuildTool {
public:
  explicit TTerrainDigTool(TEditorServices* editor) : TTerrainBuildTool(editor, tiDig) {}

protected:
  int32_t BrushStrength() const override;
};

// Sets the cells under the disc to one height: the level height itself (absolute), or the
// height of the cell where the stroke started plus the level height (relative).
class TTerrainLevelTool : public TTerrainBrushTool {
public:
  explicit TTerrainLevelTool(TEditorServices* editor);
  ~TTerrainLevelTool() override;

  void SetLevelHeight(int32_t height);
  void SetAbsoluteHeight(bool absolute);
  int32_t GetLevelHeight() const { return FLevelHeight; }
  bool GetAbsoluteHeight() const { return FAbsolute; }
  int32_t GetPickedHeight() const { return FPickedHeight; }
  // The height the disc is built with: saturated to -32767..32767.
  int32_t TargetHeight() const;

protected:
  void ShapeBrush(TBrushBitmap& brush) override;
  void ApplyOperation(TTerrainHeightMap& map, const TBrushBitmap& brush, const TSelectionMask* mask, int32_t x,
                      int32_t y) override;
  void StrokeStarting(const TVector2d& p) override;
  void GroupStarting(const TVector2d& p) override;
  void GroupDone(const TStrokeRect& stroke) override;

private:
  void Pick(const TVector2d& p);

  int32_t FLevelHeight = 0;
  bool FAbsolute = true;
  int32_t FPickedHeight = 0;
};

// Smooth and sharpen: a disc of weight 1 and a 3 x 3 box filter of the tool's strength.
class TTerrainFilterTool : public TTerrainBrushTool {
public:
  TTerrainFilterTool(TToolId id, TEditorServices* editor);
  ~TTerrainFilterTool() override;

  // Held to 0..1; a differing result goes to the filter.
  void SetStrength(float strength);
  float GetStrength() const { return FStrength; }
  const TBoxFilter& GetFilter() const { return *FFilter; }

protected:
  void ShapeBrush(TBrushBitmap& brush) override;

  float FStrength = 0.5f;
  std::unique_ptr<TBoxFilter> FFilter;
};

class TTerrainSmoothTool : public TTerrainFilterTool {
public:
  explicit TTerrainSmoothTool(TEditorServices* editor) : TTerrainFilterTool(tiSmooth, editor) {}

protected:
  void ApplyOperation(TTerrainHeightMap& map, const TBrushBitmap& brush, const TSelectionMask* mask, int32_t x,
                      int32_t y) override;
};

class TTerrainSharpenTool : public TTerrainFilterTool {
public:
  explicit TTerrainSharpenTool(TEditorServices* editor) : TTerrainFilterTool(tiSharpen, editor) {}

protected:
  void ApplyOperation(TTerrainHeightMap& map, const TBrushBitmap& brush, const TSelectionMask* mask, int32_t x,
                      int32_t y) override;
};

// Adds fresh noise of -level..level - 1 to the cells under the disc at every stamp.
class TTerrainNoiseTool : public TTerrainBrushTool {
public:
  explicit TTerrainNoiseTool(TEditorServices* editor);
  ~TTerrainNoiseTool() override;

  void SetNoiseLevel(int32_t level);
  int32_t GetNoiseLevel() const { return FNoiseLevel; }

protected:
  void ShapeBrush(TBrushBitmap& brush) override;
  void ApplyOperation(TTerrainHeightMap& map, const TBrushBitmap& brush, const TSelectionMask* mask, int32_t x,
                      int32_t y) override;

private:
  int32_t FNoiseLevel = 20;
};
