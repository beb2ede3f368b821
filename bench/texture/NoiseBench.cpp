// Two-dimensional Perlin sums per second at 1 and 6 octaves, beside libnoise's Perlin module with
// the same octave count in the same run. Both sample the same 256 x 256 grid of points.
#include <benchmark/benchmark.h>

#include <memory>

#include "texture/NoiseGenerators.h"

#ifdef LW_HAVE_LIBNOISE
#include <libnoise/noise.h>
#endif

namespace {

constexpr int GridSize = 256;
constexpr float Step = 8.0f / GridSize;

// The timed loop of our generators: the sum of the noise over the grid.
void SumGrid(benchmark::State& state, const TPerlinNoise& g) {
  for (auto _ : state) {
    float sum = 0;
    for (int i = 0; i < GridSize; ++i)
      for (int j = 0; j < GridSize; ++j) sum += g.Get2D(i * Step, j * Step);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * GridSize * GridSize);
}

void BM_PerlinNoise2D(benchmark::State& state) {
  TNoiseParameters k{2.0f, 0.5f, static_cast<float>(state.range(0)), 0, 0};
  std::unique_ptr<TPerlinNoise> g = NewNoiseGenerator(ntPerlin, k, 1234);
  SumGrid(state, *g);
}
BENCHMARK(BM_PerlinNoise2D)->Arg(1)->Arg(6);

void BM_FractalTypes2D(benchmark::State& state) {
  TNoiseParameters k{2.0f, 0.55f, 4.5f, 0.4f, 2.0f};
  std::unique_ptr<TPerlinNoise> g = NewNoiseGenerator(static_cast<int32_t>(state.range(0)), k, 1234);
  SumGrid(state, *g);
  state.SetLabel(NoiseTypeCaptions[state.range(0)]);
}
BENCHMARK(BM_FractalTypes2D)->DenseRange(0, 4);

#ifdef LW_HAVE_LIBNOISE
void BM_LibnoisePerlin(benchmark::State& state) {
  noise::module::Perlin perlin;
  perlin.SetOctaveCount(static_cast<int>(state.range(0)));
  perlin.SetPersistence(0.5);
  perlin.SetLacunarity(2.0);
  perlin.SetSeed(1234);
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < GridSize; ++i)
      for (int j = 0; j < GridSize; ++j) sum += perlin.GetValue(i * Step, j * Step, 0.0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * GridSize * GridSize);
}
BENCHMARK(BM_LibnoisePerlin)->Arg(1)->Arg(6);
#endif

}  // namespace
