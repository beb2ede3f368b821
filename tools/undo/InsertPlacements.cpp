#include "tools/undo/InsertPlacements.h"

#include <cstring>

#include "engine/Insert.h"
#include "engine/KorTerrain.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "services/EditorServices.h"

void TInsertPlacements::Take(TEditorServices& window) {
  FPlacements.clear();
  FTaken = false;
  if (TTerrainHeightMap* live = window.GetHeightMap()) {
    FMinimum = live->Minimum;
    FMaximum = live->Maximum;
    FTaken = true;
  }
  TKorTerrain* terrain = window.GetTerrain();
  if (!terrain) return;
  for (int32_t i = 0; i < terrain->GetInsertCount(); ++i) {
    TInsert* insert = terrain->GetInsert(i);
    FPlacements.push_back({insert, insert->GetLocalTransform(), insert->GetPosition()});
  }
}

void TInsertPlacements::GiveBack(TEditorServices& window) {
  TKorTerrain* terrain = window.GetTerrain();
  for (const TPlacement& p : FPlacements) {
    if (!terrain || !terrain->HoldsInsert(p.Insert)) continue;
    if (std::memcmp(p.Insert->GetLocalTransform().GetMatrix().m, p.Local.GetMatrix().m, sizeof(float) * 16) == 0) continue;
    // Out of the terrain's sphere tree while its bounds change, as a fitted insert is moved.
    terrain->RemoveInsert(p.Insert, false);
    p.Insert->RestoreLocal(p.Local, p.Position);
    terrain->AddInsert(p.Insert);
  }
  if (terrain) terrain->UpdateSphereTree();
  FPlacements.clear();
  if (FTaken)
    for (TTerrainHeightMap* map : {window.GetHeightMap(), window.GetShadowHeightMap()})
      if (map) {
        map->Minimum = FMinimum;
        map->Maximum = FMaximum;
      }
  FTaken = false;
}
