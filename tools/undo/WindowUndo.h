#pragma once
// Undo steps of the editing window and of the terrain scales.
#include "foundation/AreaRect.h"
#include "foundation/UndoList.h"
#include "tools/undo/MaskSlots.h"

class TEditorServices;

// A move, resize, start or end of windowed editing. Built holding both states; the caller
// applies it with Redo. The live map takes the window's size, so the selection may travel.
class TChangeWindowUndo : public TUndoOp {
 public:
  TChangeWindowUndo(TEditorServices* window, const TAreaRect& oldRect, bool oldWindowed, const TAreaRect& newRect,
                    bool newWindowed);

  void Undo() override;
  void Redo() override;

 private:
  TEditorServices* FWindow;
  TAreaRect FOldRect;
  bool FOldWindowed;
  TAreaRect FNewRect;
  bool FNewWindowed;
  TMaskSlots FMasks;
};

// A change of the project's tile size and height scale; the old values are read at construction.
// A value of 0.00001 or less leaves that scale as it is, both ways, so a caller changing one
// scale may pass the current value or 0 for the other.
class TChangeTerrainScalesUndo : public TUndoOp {
 public:
  TChangeTerrainScalesUndo(TEditorServices* window, float tileSize, float heightScale);

  void Undo() override;
  void Redo() override;

 private:
  void Apply(float tileSize, float heightScale);

  TEditorServices* FWindow;
  float FOldTileSize;
  float FNewTileSize;
  float FOldHeightScale;
  float FNewHeightScale;
};
