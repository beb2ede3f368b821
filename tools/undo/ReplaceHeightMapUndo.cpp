#include "tools/undo/ReplaceHeightMapUndo.h"

#include "foundation/heightmap/TerrainHeightMap.h"
#include "services/EditorServices.h"

TReplaceHeightMapUndo::TReplaceHeightMapUndo(TEditorServices* window, std::unique_ptr<TTerrainHeightMap> map)
    : FWindow(window), FNew(std::move(map)) {}

TReplaceHeightMapUndo::~TReplaceHeightMapUndo() = default;

void TReplaceHeightMapUndo::Redo() {
  if (!FNew) return;
  FOld = FWindow->ReplaceHeightMap(std::move(FNew), std::move(FMasks.Second), FMasks.First);
  FWindow->UpdateSizeStatus();
}

void TReplaceHeightMapUndo::Undo() {
  if (!FOld) return;
  FNew = FWindow->ReplaceHeightMap(std::move(FOld), std::move(FMasks.First), FMasks.Second);
  FWindow->UpdateSizeStatus();
}
