#include "tools/undo/HeightMapUndo.h"

#include <cstring>

#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/HeightMapRect.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "services/EditorServices.h"

THeightMapUndo::THeightMapUndo(TEditorServices* window, const TCellRect& rect, std::unique_ptr<TPointGroup> group,
                               bool refresh)
    : FWindow(window), FRect(rect), FRefresh(refresh), FGroup(std::move(group)) {
  TTerrainHeightMap* live = FWindow->GetHeightMap();
  TTerrainHeightMap* shadow = FWindow->GetShadowHeightMap();
  if (!live || !shadow || !live->ClipRect(FRect)) return;
  FAfter = live->CopyRect(FRect);
  FBefore = shadow->CopyRect(FRect);
  // A shadow copy of another size than the live map cannot give the cells before the stroke.
  if (!FAfter || !FBefore) {
    FAfter.reset();
    FBefore.reset();
    return;
  }
  FBeforeMinimum = shadow->Minimum;
  FBeforeMaximum = shadow->Maximum;
  FAfterMinimum = live->Minimum;
  FAfterMaximum = live->Maximum;
  FRecorded = true;
  FGroup.Join(*FWindow);
}

THeightMapUndo::~THeightMapUndo() = default;

bool THeightMapUndo::ChangesCells() const {
  if (!FRecorded) return false;
  // Copies of different sizes (a shadow of another element type) differ by definition, and comparing
  // them byte for byte would read past the smaller one.
  if (FAfter->ByteCount() != FBefore->ByteCount()) return true;
  return std::memcmp(FAfter->Data(), FBefore->Data(), size_t(FAfter->ByteCount())) != 0;
}

void THeightMapUndo::Apply(const THeightMapRect& cells, int32_t minimum, int32_t maximum) {
  for (TTerrainHeightMap* map : {FWindow->GetHeightMap(), FWindow->GetShadowHeightMap()}) {
    map->PasteRect(FRect.Left, FRect.Bottom, cells);
    map->Minimum = minimum;
    map->Maximum = maximum;
  }
  FWindow->UpdateObjectsInRegion(FRect);
  if (FRefresh) FWindow->UpdateTerrainRegion(FRect);
}

void THeightMapUndo::Undo() {
  if (!FRecorded) return;
  Apply(*FBefore, FBeforeMinimum, FBeforeMaximum);
  FGroup.Leave(*FWindow);
}

void THeightMapUndo::Redo() {
  if (!FRecorded) return;
  Apply(*FAfter, FAfterMinimum, FAfterMaximum);
  FGroup.Rejoin(*FWindow);
}

void THeightMapCompUndo::Undo() {
  TCompUndoOp::Undo();
  FWindow->UpdateTerrainRegion(FRegion);
}

void THeightMapCompUndo::Redo() {
  TCompUndoOp::Redo();
  FWindow->UpdateTerrainRegion(FRegion);
}
