#include "texture/PresetPreview.h"

#include <algorithm>

#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "texture/HeightMapLayer.h"

void TPresetPreviewGround::PictureSize(int64_t mapWidth, int64_t mapHeight, int32_t side, int32_t& width,
                                       int32_t& height) {
  const int64_t mw = std::max<int64_t>(mapWidth, 1), mh = std::max<int64_t>(mapHeight, 1);
  width = mw >= mh ? side : std::max<int32_t>(1, int32_t((side * mw + mh / 2) / mh));
  height = mh >= mw ? side : std::max<int32_t>(1, int32_t((side * mh + mw / 2) / mw));
}

TPresetPreviewGround::TPresetPreviewGround(const TTerrainHeightMap& map, int32_t side, float waterHeight)
    : FWaterHeight(waterHeight) {
  PictureSize(map.GetWidth(), map.GetHeight(), side, FPictureWidth, FPictureHeight);
  // Each pixel of the picture samples one place of the map: more cells than pixels add nothing
  // to the picture. The ground keeps the map's extremes, so heights are normalised as the full
  // map's are.
  if (map.GetWidth() > FPictureWidth || map.GetHeight() > FPictureHeight)
    FGround.ResizeFrom(map, std::min(map.GetWidth(), FPictureWidth), std::min(map.GetHeight(), FPictureHeight),
                       rmBilinear);
  else
    FGround.Assign(map);
  FNormals = TNormalMap::Sampled(map, FGround.GetWidth(), FGround.GetHeight(), FGround.HeightScale, FGround.WorldWidth);
}

void TPresetPreviewGround::Lend(THeightMapLayer& preset) const {
  preset.SetMask(FGround);
  preset.SetTileSize(FGround.WorldWidth);
  preset.SetHeightScale(FGround.HeightScale);
  preset.SetWaterHeight(FWaterHeight);
  preset.SetNormalMap(std::make_unique<TNormalMap>(*FNormals));
}

void TPresetPreviewGround::Render(THeightMapLayer& preset, TDibBitmap& picture) const {
  picture = TDibBitmap(FPictureWidth, FPictureHeight, TPixelFormat::pf24Bit);
  TBitmap32 work;
  work.SetSize(FPictureWidth, FPictureHeight);
  Lend(preset);
  const bool show = true;
  preset.GenerateTexture(work, &picture, show);
  preset.ClearMask();
}
