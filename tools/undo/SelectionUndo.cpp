#include "tools/undo/SelectionUndo.h"

#include "foundation/heightmap/HeightMapRect.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "services/EditorServices.h"

TTerrainSelectUndo::TTerrainSelectUndo(TEditorServices* window, std::unique_ptr<TSelectionMask> mask)
    : FWindow(window), FNew(std::move(mask)) {}

TTerrainSelectUndo::~TTerrainSelectUndo() = default;

void TTerrainSelectUndo::Redo() {
  FPrevious = FWindow->SetSelectionMask(std::move(FNew));
  FInstalled = true;
  FWindow->Repaint3DView();
}

void TTerrainSelectUndo::Undo() {
  FNew = FWindow->SetSelectionMask(std::move(FPrevious));
  FInstalled = false;
  FWindow->Repaint3DView();
}

TCopySelectedAreaUndo::TCopySelectedAreaUndo(TEditorServices* window, const TAreaRect& area,
                                             std::unique_ptr<THeightMapRect> after,
                                             std::unique_ptr<TSelectionMask> mask)
    : FWindow(window), FRect(AreaToCellRect(area)), FAfter(std::move(after)), FNew(std::move(mask)) {
  if (area.IsEmpty() || !FAfter) return;
  // Cells of another size would be pasted over cells the "before" rectangle does not restore.
  if (FAfter->BlockWidth() != FRect.Width() || FAfter->BlockHeight() != FRect.Height()) return;
  FBefore = FWindow->GetShadowHeightMap()->CopyRect(FRect);
  FRecorded = FBefore != nullptr;
}

TCopySelectedAreaUndo::~TCopySelectedAreaUndo() = default;

void TCopySelectedAreaUndo::Paste(const THeightMapRect& cells) {
  FWindow->GetHeightMap()->PasteRect(FRect.Left, FRect.Bottom, cells);
  FWindow->GetShadowHeightMap()->PasteRect(FRect.Left, FRect.Bottom, cells);
  // Fixed inserts stand on the ground pasted, undone or redone alike: those placed since the move
  // (an import) were never fitted to the ground the undo gives back.
  FWindow->UpdateObjectsInRegion(FRect);
  FWindow->UpdateTerrainRegion(FRect);
}

void TCopySelectedAreaUndo::Redo() {
  if (!FRecorded) return;
  FPrevious = FWindow->SetSelectionMask(std::move(FNew));
  Paste(*FAfter);
  FInstalled = true;
}

void TCopySelectedAreaUndo::Undo() {
  if (!FRecorded) return;
  Paste(*FBefore);
  FNew = FWindow->SetSelectionMask(std::move(FPrevious));
  FInstalled = false;
}
