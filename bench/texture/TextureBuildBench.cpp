// The texture of a 2048 x 2048 map from four texture layers, lit with soft shadows, in pixels per
// second; the layer pass alone beside a plain per-pixel weighted blend of four pictures of the
// same size in the same run; and the shadow march over the same map in rays per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"
#include "texture/TextureLayer.h"

namespace {

constexpr int32_t MapSize = 2048;

std::unique_ptr<TBitmap32> Picture(int32_t size, uint32_t seed) {
  auto p = std::make_unique<TBitmap32>();
  p->SetSize(size, size);
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x)
      p->SetPixelWord(x, y, 0xFF000000u | ((uint32_t(x * 7 + y * 13) * seed * 2654435761u) >> 8));
  return p;
}

// Rolling hills with a ridge, heights up to about 12000 units.
std::unique_ptr<THeightMapLayer> TerrainLayer() {
  TTileHeightMap mask(MapSize, MapSize);
  for (int32_t y = 0; y < MapSize; ++y)
    for (int32_t x = 0; x < MapSize; ++x)
      mask.SetValue(x, y,
                    int32_t(4000 + 3000 * std::sin(x * 0.004) * std::cos(y * 0.003) + 2000 * std::sin((x + y) * 0.011) +
                            3000 * std::exp(-std::pow((x - y) * 0.002, 2))));
  mask.FillBorder();
  mask.RecalcMinMax();
  auto layer = std::make_unique<THeightMapLayer>();
  layer->SetMask(mask);
  struct Rule {
    float altMin, altMax, slopeMin, slopeMax;
    int8_t curve;
  } rules[4] = {{0, 0.45f, 0, 90, bcCurveDown}, {0.3f, 0.8f, 0, 30, bcHump}, {0.6f, 1, 0, 90, bcGradientUp},
                {0, 1, 20, 90, bcLineHump}};
  for (int i = 0; i < 4; ++i) {
    auto* t = new TTextureLayer;
    t->Name = "Layer";
    t->AltitudeMin = rules[i].altMin, t->AltitudeMax = rules[i].altMax;
    t->SlopeMin = rules[i].slopeMin, t->SlopeMax = rules[i].slopeMax;
    t->AltitudeCurve = rules[i].curve, t->AltitudeParam = 0.5f;
    t->SetTexture(*Picture(256, uint32_t(i + 3)));
    layer->TextureLayers.AddSorted(t);
  }
  layer->Lighting = layer->Shadows = layer->SoftShadows = true;
  layer->SoftLevel = 2;
  layer->LightDirection = TVector3d(0.6f, 0.5f, 0.3f);
  return layer;
}

void BM_TextureWithLightAndSoftShadows(benchmark::State& state) {
  THeightMapLayerList list;
  THeightMapLayer* layer = list.Add(TerrainLayer().release());
  TBitmap32 texture, light, shadow;
  texture.SetSize(MapSize, MapSize);
  light.SetSize(MapSize, MapSize);
  shadow.SetSize(MapSize, MapSize);
  TDibBitmap out;
  for (auto _ : state) {
    layer->GenerateTexture(texture);
    layer->GenerateLightMap(light, shadow);
    list.CombineTextures(out, &light, &shadow);
    benchmark::DoNotOptimize(out.ScanLine(0));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(MapSize) * MapSize);
}
BENCHMARK(BM_TextureWithLightAndSoftShadows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_LayerPass(benchmark::State& state) {
  auto layer = TerrainLayer();
  TBitmap32 texture;
  texture.SetSize(MapSize, MapSize);
  // The first build computes the mask's normals; later builds of an unchanged mask keep them,
  // as when the user adjusts the texture rules and builds again.
  layer->GenerateTexture(texture);
  for (auto _ : state) {
    layer->GenerateTexture(texture);
    benchmark::DoNotOptimize(texture.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(MapSize) * MapSize);
}
BENCHMARK(BM_LayerPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The reference: every output pixel the weighted sum of the same pixel of four pictures of the
// output's size, one thread.
void BM_PlainWeightedBlendOfFourPictures(benchmark::State& state) {
  std::unique_ptr<TBitmap32> pictures[4];
  for (int i = 0; i < 4; ++i) pictures[i] = Picture(MapSize, uint32_t(i + 3));
  const float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
  TBitmap32 out;
  out.SetSize(MapSize, MapSize);
  for (auto _ : state) {
    for (int32_t y = 0; y < MapSize; ++y) {
      uint8_t* o = out.GetRow(y);
      const uint8_t* p[4] = {pictures[0]->GetRow(y), pictures[1]->GetRow(y), pictures[2]->GetRow(y),
                             pictures[3]->GetRow(y)};
      for (int32_t x = 0; x < MapSize * 4; x += 4) {
        for (int c = 0; c < 3; ++c) {
          int32_t sum = 0;
          for (int i = 0; i < 4; ++i) sum += int32_t(float(p[i][x + c]) * weights[i]);
          o[x + c] = uint8_t(sum > 255 ? 255 : sum);
        }
        o[x + 3] = 255;
      }
    }
    benchmark::DoNotOptimize(out.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(MapSize) * MapSize);
}
BENCHMARK(BM_PlainWeightedBlendOfFourPictures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ShadowMarch(benchmark::State& state) {
  auto layer = TerrainLayer();
  layer->SoftShadows = false;
  layer->BuildNormalMap();
  TBitmap32 light, shadow;
  light.SetSize(MapSize, MapSize);
  shadow.SetSize(MapSize, MapSize);
  for (auto _ : state) {
    layer->GenerateLightMap(light, shadow);
    benchmark::DoNotOptimize(shadow.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(MapSize) * MapSize);
}
BENCHMARK(BM_ShadowMarch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
