// The texture of a 2048 x 2048 map from four texture layers, lit with soft shadows, in pixels per
// second; the layer pass alone beside a plain per-pixel weighted blend of four pictures of the
// same size in the same run; and the shadow march over the same map in rays per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench/texture/TextureBenchProject.h"
#include "foundation/heightmap/TileHeightMap.h"

namespace {

using namespace texture_bench;

constexpr int32_t MapSize = 2048;

// The hills on a 2048 x 2048 mask under the four lit layers.
std::unique_ptr<THeightMapLayer> TerrainLayer() {
  TTileHeightMap mask(MapSize, MapSize);
  for (int32_t y = 0; y < MapSize; ++y)
    for (int32_t x = 0; x < MapSize; ++x) mask.SetValue(x, y, int32_t(HillHeight(x, y)));
  mask.FillBorder();
  mask.RecalcMinMax();
  auto layer = std::make_unique<THeightMapLayer>();
  layer->SetMask(mask);
  AddLitTextureLayers(*layer);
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
