#pragma once
// What a texture preset's preview is drawn on: the heightmap brought down, once, to no more cells
// than the preview picture has pixels. A preview of a 4097 x 4097 map then costs what one of a
// small map does: no copy of the whole map and no normals of it at every preview.
#include <cstdint>
#include <memory>

#include "foundation/heightmap/TerrainHeightMap.h"

class TDibBitmap;
class THeightMapLayer;

class TPresetPreviewGround {
public:
  // The picture's size for a map: its longer side `side` pixels, the shorter in proportion (at
  // least 1).
  static void PictureSize(int64_t mapWidth, int64_t mapHeight, int32_t side, int32_t& width, int32_t& height);

  // The map's cells resampled to the picture's size (a smaller map is kept as it is), with the
  // map's width in metres, its height scale and the project's water height.
  TPresetPreviewGround(const TTerrainHeightMap& map, int32_t side, float waterHeight);

  int32_t PictureWidth() const { return FPictureWidth; }
  int32_t PictureHeight() const { return FPictureHeight; }
  // The map's extents and height scale go with the cells.
  const TTerrainHeightMap& Ground() const { return FGround; }
  // The ground's normals, each taken from the whole map's cells at its place, so a preset chooses
  // by the map's own slopes rather than those of the smoother brought-down ground.
  const TNormalMap& Normals() const { return *FNormals; }

  // Gives the preset this ground as its mask, with the map's width, height scale, water height
  // and normals; the caller clears the mask when done.
  void Lend(THeightMapLayer& preset) const;
  // Draws the preset over this ground into the picture (made 24-bit at the picture's size). The
  // preset gets the ground as its mask for the drawing only.
  void Render(THeightMapLayer& preset, TDibBitmap& picture) const;

private:
  TTerrainHeightMap FGround;
  std::unique_ptr<TNormalMap> FNormals;
  int32_t FPictureWidth = 1, FPictureHeight = 1;
  float FWaterHeight;
};
