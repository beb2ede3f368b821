// Filling a 1025 x 1025 heightmap from the terrain noise (multifractal, 4.5 octaves), in cells per
// second: plain, seamless (four samples a cell) and seamless with displacement (eight), and the
// same with the "Add" mode over a source map and with the gain and bias passes. Beside them, in
// the same run, the bare generator sampled once per point of the same grid: a generation should
// cost its sample count times that and little more.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/heightmap/TileHeightMap.h"
#include "texture/NoiseGenerators.h"
#include "texture/NoiseToHeightmap.h"

namespace {

constexpr int32_t MapSize = 1025;

void BM_TerrainNoiseSamples(benchmark::State& state) {
  TNoiseToHeightmap settings;
  std::unique_ptr<TPerlinNoise> g =
      NewNoiseGenerator(ntMultiFractal, settings.Settings.NoiseParameters(), 1234);
  const float step = 1.5f / MapSize;
  for (auto _ : state) {
    float sum = 0, x = 0;
    for (int32_t i = 0; i < MapSize; ++i, x += step) {
      float y = 0;
      for (int32_t j = 0; j < MapSize; ++j, y += step) sum += g->Get2D(x, y);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * MapSize * MapSize);
  state.SetLabel("1 sample per point");
}
BENCHMARK(BM_TerrainNoiseSamples)->Unit(benchmark::kMillisecond);

// Arguments: seamless, displacement, combine with a source, gain and bias.
void BM_NoiseToHeightmap(benchmark::State& state) {
  const bool seamless = state.range(0) != 0, displaced = state.range(1) != 0;
  const bool combine = state.range(2) != 0, shape = state.range(3) != 0;
  TNoiseToHeightmap g;
  g.Settings.Seed = 1234;
  g.Settings.Seamless = seamless;
  g.Settings.Displacement = displaced ? 0.25f : 0.0f;
  TTileHeightMap source(MapSize, MapSize), map(MapSize, MapSize);
  if (combine) {
    for (int32_t y = 0; y < MapSize; ++y)
      for (int32_t x = 0; x < MapSize; ++x) source.SetValue(x, y, (x * 7 + y * 3) % 2000);
    g.SetSourceMap(&source);
    g.Settings.CombineMode = 1;
  }
  g.Settings.GainOn = g.Settings.BiasOn = shape;
  g.Settings.GainValue = 0.7f;
  g.Settings.BiasValue = 0.3f;
  for (auto _ : state) {
    bool done = g.Generate(map);
    benchmark::DoNotOptimize(done);
  }
  state.SetItemsProcessed(state.iterations() * MapSize * MapSize);
  const int samples = (seamless ? 4 : 1) * (displaced ? 2 : 1);
  state.SetLabel(std::to_string(samples) + " samples per cell" + (combine ? ", Add" : "") +
                 (shape ? ", gain and bias" : ""));
}
BENCHMARK(BM_NoiseToHeightmap)
    ->Args({0, 0, 0, 0})
    ->Args({1, 0, 0, 0})
    ->Args({1, 1, 0, 0})
    ->Args({1, 1, 1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
