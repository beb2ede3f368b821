#include "tools/undo/WindowUndo.h"

#include "project/HeightMapEditorSettings.h"
#include "services/EditorServices.h"

TChangeWindowUndo::TChangeWindowUndo(TEditorServices* window, const TAreaRect& oldRect, bool oldWindowed,
                                     const TAreaRect& newRect, bool newWindowed)
    : FWindow(window), FOldRect(oldRect), FOldWindowed(oldWindowed), FNewRect(newRect), FNewWindowed(newWindowed) {}

void TChangeWindowUndo::Redo() {
  FWindow->SetEditWindow(FNewRect, FNewWindowed, FMasks.First, std::move(FMasks.Second));
}

void TChangeWindowUndo::Undo() {
  FWindow->SetEditWindow(FOldRect, FOldWindowed, FMasks.Second, std::move(FMasks.First));
}

namespace {
// Scales at or below this are "unchanged", never a zero-sized terrain.
constexpr float MinScale = 0.00001f;
}  // namespace

TChangeTerrainScalesUndo::TChangeTerrainScalesUndo(TEditorServices* window, float tileSize, float heightScale)
    : FWindow(window),
      FOldTileSize(window->GetProjectSettings().TileSize),
      FNewTileSize(tileSize),
      FOldHeightScale(window->GetProjectSettings().HeightScale),
      FNewHeightScale(heightScale) {}

void TChangeTerrainScalesUndo::Apply(float tileSize, float heightScale) {
  THeightMapEditorSettings& record = FWindow->GetProjectSettings();
  if (tileSize > MinScale) record.TileSize = tileSize;
  if (heightScale > MinScale) record.HeightScale = heightScale;
  FWindow->ApplyTerrainScales();
}

void TChangeTerrainScalesUndo::Redo() { Apply(FNewTileSize, FNewHeightScale); }

void TChangeTerrainScalesUndo::Undo() { Apply(FOldTileSize, FOldHeightScale); }
