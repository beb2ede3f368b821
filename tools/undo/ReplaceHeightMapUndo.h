#pragma once
// The undo step that exchanges the whole live heightmap (import, resize, merge, generated
// terrain). A map of another size takes the selection with it.
#include <memory>

#include "foundation/UndoList.h"
#include "tools/undo/MaskSlots.h"

class TEditorServices;
class TTerrainHeightMap;

// Built holding the new map; the caller applies it with Redo. The step holds whichever of the two
// maps is not the window's live map.
class TReplaceHeightMapUndo : public TUndoOp {
 public:
  TReplaceHeightMapUndo(TEditorServices* window, std::unique_ptr<TTerrainHeightMap> map);
  ~TReplaceHeightMapUndo() override;
  TReplaceHeightMapUndo(const TReplaceHeightMapUndo&) = delete;
  TReplaceHeightMapUndo& operator=(const TReplaceHeightMapUndo&) = delete;

  void Undo() override;
  void Redo() override;

  bool NewMapHeld() const { return FNew != nullptr; }

 private:
  TEditorServices* FWindow;
  std::unique_ptr<TTerrainHeightMap> FNew;
  std::unique_ptr<TTerrainHeightMap> FOld;  // none until the first Redo hands the live map out
  TMaskSlots FMasks;
};
