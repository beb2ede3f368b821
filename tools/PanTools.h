#pragma once
// Tools that move views rather than heights. The pan tool drags the 2D view (and zooms it while
// Shift is held); the overview tool drags the edit window's rectangle over the overview and, on
// release, moves the edit window there as one undo step. Neither records nor replays points, and
// the 3D view never drives them.
#include <cstdint>

#include "foundation/AreaRect.h"
#include "tools/TerrainTool.h"

class TTerrainPanTool : public TTerrainTool {
public:
  explicit TTerrainPanTool(TEditorServices* editor) : TTerrainTool(tiPan, editor) {}

  void MouseDown(int32_t x, int32_t y) override;
  // While dragging: with Shift the view zooms about the press point by 1 % per pixel moved down
  // since the previous event (out when moving up); otherwise the picture follows the mouse.
  void MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) override;
  void MouseUp(int32_t x, int32_t y) override;
  bool UsableIn3DView() const override { return false; }
  void EndStroke() override { FMouseDown = false; }
};

// Lives as long as the main window, beside whichever tool is current; it gets the overview's
// left-button events (overview client positions) while windowed editing is on.
class TOverviewTool : public TTerrainTool {
public:
  explicit TOverviewTool(TEditorServices* editor) : TTerrainTool(tiOverview, editor) {}

  void MouseDown(int32_t x, int32_t y) override;
  void MouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) override;
  // Moves the edit window to the rectangle shown, as one undo step; a release that leaves the
  // window where it was adds no step.
  void MouseUp(int32_t x, int32_t y) override;
  bool UsableIn3DView() const override { return false; }
  // The edit window has not moved before the release: a drag ended otherwise puts the overview's
  // rectangle back and changes nothing.
  void EndStroke() override;

  const TAreaRect& GetSavedWindow() const { return FSavedWindow; }
  bool GetSavedWindowed() const { return FSavedWindowed; }

private:
  TAreaRect FSavedWindow;
  bool FSavedWindowed = false;
};
