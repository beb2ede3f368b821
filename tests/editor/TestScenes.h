#pragma once
// Scenes the main window tests build alike: a 65 x 65 ramp under a red low and a blue high texture
// layer, placed objects and the world's object bytes to compare before and after.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Streams.h"
#include "foundation/geometry/Matrix.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "objects/KorvalenWorld.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "tools/undo/ReplaceHeightMapUndo.h"

namespace test_scenes {

constexpr uint32_t Red = 0xFF0000FFu, Blue = 0xFFFF0000u;

// A texture layer of one colour (an 8 x 8 picture) over the altitude range.
inline TTextureLayer* SolidLayer(const char* name, float lo, float hi, uint32_t colour) {
  auto* t = new TTextureLayer;
  t->Name = name;
  t->AltitudeMin = lo;
  t->AltitudeMax = hi;
  TBitmap32 picture;
  picture.SetSize(8, 8);
  picture.Fill(colour);
  t->SetTexture(picture);
  return t;
}

// A 65 x 65 ramp rising eastwards as the live map (an undo step), with a red texture layer low and
// a blue one high on the current layer; the output 64 x 64.
inline void UseTextureRamp(THeightMapEditorForm& form) {
  auto map = std::make_unique<TTerrainHeightMap>(65, 65);
  for (int y = 0; y < 65; ++y)
    for (int x = 0; x < 65; ++x) map->SetValue(x, y, int16_t(x * 100));
  map->SetExtents(650, 650, 1.0f);
  auto step = std::make_unique<TReplaceHeightMapUndo>(&form, std::move(map));
  step->Redo();
  form.PushUndo(step.release());
  THeightMapLayer* layer = form.GetCurrentHeightMapLayer();
  layer->TextureLayers.AddSorted(SolidLayer("Low", 0, 0.5f, Red));
  layer->TextureLayers.AddSorted(SolidLayer("High", 0.5f, 1, Blue));
  form.GetProjectSettings().TextureSizeIndex = 1;
}

// The world's objects as they would be saved.
inline std::vector<uint8_t> ObjectBytes(TKorvalenWorld& world) {
  TSimpleByteArray buffer;
  {
    TOMemStream out(buffer);
    world.SaveObjects(out);
  }
  return std::vector<uint8_t>(buffer.Data, buffer.Data + buffer.Size);
}

// Moved to (x, y, z) and nothing else.
inline TMatrix At(float x, float y, float z) {
  TMatrix m;
  m.SetIdentity();
  m.Translate(x, y, z);
  return m;
}

// Turned by yaw about Y, scaled evenly, then moved to (x, y, z).
inline TMatrix Placed(float x, float y, float z, float scale = 1, float yaw = 0) {
  TMatrix m;
  m.RotateY(yaw);
  m.Scale(scale, scale, scale);
  m.Translate(x, y, z);
  return m;
}

}  // namespace test_scenes
