// The mask generator window's half of a new mask layer: the "Mask Editor" on a layer's heightmap,
// drawing into the map the new layer will hold.
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "platform/Dialogs.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "tools/MaskGeneratorForm.h"

bool THeightMapEditorForm::RunMaskGenerator(THeightMapLayer& source, TTileHeightMap& drawn) {
  if (!source.Mask) return false;
  // The current layer's scales live in the project record until the layer is left.
  const bool current = &source == GetCurrentHeightMapLayer();
  const float water = current ? FRecord->WaterHeight : source.WaterHeight;
  const float scale = current ? FRecord->HeightScale : source.HeightScale;
  // The window compares the level with the cells: the water height in height units.
  const float level = scale > 0 ? water / scale : water;
  // The window works on copies and writes `drawn` only on Ok; the editor's history is not touched
  // by anything done inside it.
  TMaskGeneratorForm window(this, level, FSavedPoints.get(), &drawn, source.Mask.get());
  return window.ShowModal() == int(TModalResult::OK);
}
