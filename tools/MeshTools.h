#pragma once
// The interactive mesh tools: move, rotate and scale the selected inserts by dragging the
// three-axis handle or the inserts themselves (or by an exact amount from the option bar), and
// level the terrain beneath them. A whole drag, or one Apply, is one undo step.
#include "tools/MeshTool.h"

class TTerrainMeshShiftTool : public TTerrainMeshTool {
public:
  explicit TTerrainMeshShiftTool(TEditorServices* editor);
  ~TTerrainMeshShiftTool() override;

protected:
  void DragStep(const TRay& ray) override;
};

class TTerrainMeshRotateTool : public TTerrainMeshTool {
public:
  explicit TTerrainMeshRotateTool(TEditorServices* editor);
  ~TTerrainMeshRotateTool() override;

protected:
  // A ray that meets no drag plane turns nothing.
  void DragStep(const TRay& ray) override;
};

class TTerrainMeshScaleTool : public TTerrainMeshTool {
public:
  explicit TTerrainMeshScaleTool(TEditorServices* editor);
  ~TTerrainMeshScaleTool() override;
  // The factor: a stored value at or below 0 (or not a number) is held to the bar's least, 0.0001.
  void SetDelta(float delta) override;

protected:
  // A ray that meets no drag plane scales nothing.
  void DragStep(const TRay& ray) override;
};

// What Level Under says when a mask layer, not the main heightmap, is edited.
extern const char* const kLevelUnderMaskCurrent;

class TTerrainMeshLevelUnderTool : public TTerrainMeshTool {
public:
  explicit TTerrainMeshLevelUnderTool(TEditorServices* editor);
  ~TTerrainMeshLevelUnderTool() override;

  // Cells added (or, below 0, taken) around each footprint; held to -100 .. 100.
  void SetExtraArea(int32_t cells);
  int32_t GetExtraArea() const { return FExtraArea; }
  // Flattens the terrain under each selected mesh insert (in selection order, the later winning
  // where they overlap) to the ground height at its centre, inside the heightmap selection: one
  // undo step, none when no footprint was levelled.
  void LevelBeneath();

protected:
  bool CommitsDrag() const override { return false; }

private:
  int32_t FExtraArea = 0;
};
