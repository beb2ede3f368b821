#pragma once
// Undo steps of the selection: a new selection (or none), and a selection dragged or turned to a
// new place together with the cells it carries.
#include <memory>

#include "foundation/AreaRect.h"
#include "foundation/UndoList.h"
#include "foundation/heightmap/CellRect.h"

class TEditorServices;
class THeightMapRect;
class TSelectionMask;

// Built holding the new selection; the caller applies it with Redo. Whichever of the two masks is
// not the window's selection belongs to the operation.
class TTerrainSelectUndo : public TUndoOp {
 public:
  // None removes the selection.
  TTerrainSelectUndo(TEditorServices* window, std::unique_ptr<TSelectionMask> mask);
  ~TTerrainSelectUndo() override;
  TTerrainSelectUndo(const TTerrainSelectUndo&) = delete;
  TTerrainSelectUndo& operator=(const TTerrainSelectUndo&) = delete;

  void Undo() override;
  void Redo() override;

  bool Installed() const { return FInstalled; }

 private:
  TEditorServices* FWindow;
  std::unique_ptr<TSelectionMask> FNew;
  std::unique_ptr<TSelectionMask> FPrevious;
  bool FInstalled = false;
};

// Built holding the target area's cells after the move and the moved selection; the caller
// applies it with Redo. The cells before come from the shadow copy, which still holds them.
class TCopySelectedAreaUndo : public TUndoOp {
 public:
  // The area lies in the map (the caller clipped it) and the cells have its size; otherwise the
  // operation changes nothing.
  TCopySelectedAreaUndo(TEditorServices* window, const TAreaRect& area, std::unique_ptr<THeightMapRect> after,
                        std::unique_ptr<TSelectionMask> mask);
  ~TCopySelectedAreaUndo() override;
  TCopySelectedAreaUndo(const TCopySelectedAreaUndo&) = delete;
  TCopySelectedAreaUndo& operator=(const TCopySelectedAreaUndo&) = delete;

  void Undo() override;
  void Redo() override;

  bool IsRecorded() const { return FRecorded; }
  bool Installed() const { return FInstalled; }

 private:
  void Paste(const THeightMapRect& cells);

  TEditorServices* FWindow;
  TCellRect FRect;  // the area in cell-rectangle terms
  std::unique_ptr<THeightMapRect> FAfter;
  std::unique_ptr<THeightMapRect> FBefore;
  std::unique_ptr<TSelectionMask> FNew;
  std::unique_ptr<TSelectionMask> FPrevious;
  bool FRecorded = false;
  bool FInstalled = false;
};

// The cell rectangle covering an area rectangle's cells (rows from its top, exclusive bottom).
inline TCellRect AreaToCellRect(const TAreaRect& area) {
  return TCellRect(area.Left, area.Bottom, area.Right, area.Top);
}
