// Resizing a 4097 x 4097 map by each method to 2049 and 8193 cells a side, and the normal map of
// a 4097 x 4097 map, in cells per second, each beside a plain pass that reads and writes the same
// cells in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/heightmap/TerrainHeightMap.h"

namespace {
const int32_t SourceSize = 4097;

const TTileHeightMap& Hills() {
  static std::unique_ptr<TTileHeightMap> map = [] {
    auto m = std::make_unique<TTileHeightMap>(SourceSize);
    for (int32_t y = 0; y < SourceSize; ++y) {
      int16_t* row = m->Int16Row(y);
      for (int32_t x = 0; x < SourceSize; ++x)
        row[x] = int16_t(9000 * std::sin(x * 0.006) * std::cos(y * 0.0045) + 3000 * std::sin((x + y) * 0.013));
    }
    m->FillBorder();
    m->RecalcMinMax();
    return m;
  }();
  return *map;
}

void BM_Resize(benchmark::State& state) {
  const auto method = TResampleMethod(state.range(0));
  const int32_t size = int32_t(state.range(1));
  TTileHeightMap map;
  for (auto _ : state) {
    state.PauseTiming();
    map.Assign(Hills());
    state.ResumeTiming();
    map.Resize(size, size, method);
    benchmark::DoNotOptimize(map.Data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * size * size);
  static const char* const names[] = {"Nearest", "Bilinear", "Bicubic", "Crop"};
  state.SetLabel(names[method]);
}

// The reference: the same cells read and written without sampling: every output cell copied
// from its nearest source cell through a precomputed column table. It allocates the new block
// and releases the old one as the resize does, so that both pay the same for memory.
void PlainResample(TTileHeightMap& map, int32_t size) {
  const int32_t w = map.GetWidth();
  const float scale = float(w + 2) / float(size + 2);
  std::vector<int32_t> column(static_cast<size_t>(size));
  for (int32_t k = 0; k < size; ++k) column[size_t(k)] = std::min(int32_t(float(k) * scale), w - 1);
  TTileHeightMap out(size);
  for (int32_t i = 0; i < size; ++i) {
    const int16_t* from = map.Int16Row(std::min(int32_t(float(i) * scale), w - 1));
    int16_t* to = out.Int16Row(i);
    for (int32_t k = 0; k < size; ++k) to[k] = from[column[size_t(k)]];
  }
  map.Swap(out);
}

void BM_ResizePlainPass(benchmark::State& state) {
  const int32_t size = int32_t(state.range(0));
  TTileHeightMap map;
  for (auto _ : state) {
    state.PauseTiming();
    map.Assign(Hills());
    state.ResumeTiming();
    PlainResample(map, size);
    benchmark::DoNotOptimize(map.Data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * size * size);
}

void BM_NormalMap(benchmark::State& state) {
  for (auto _ : state) {
    TNormalMap normals(Hills(), 0.05f, 4096.0f);
    benchmark::DoNotOptimize(&normals.GetCell(0, 0));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * (SourceSize + 2) * (SourceSize + 2));
}

// The reference: each stored cell read once and written as a record of four floats.
void BM_NormalMapPlainPass(benchmark::State& state) {
  const TTileHeightMap& src = Hills();
  const int32_t stored = SourceSize + 2;
  for (auto _ : state) {
    auto cells = std::make_unique_for_overwrite<TNormalMap::TCell[]>(size_t(stored) * stored);
    for (int32_t y = -1; y <= SourceSize; ++y) {
      const int16_t* row = src.Int16Row(y);
      TNormalMap::TCell* out = cells.get() + size_t(y + 1) * stored + 1;
      for (int32_t x = -1; x <= SourceSize; ++x) out[x] = {float(row[x]), 1.0f, 0.0f, 0.0f};
    }
    benchmark::DoNotOptimize(cells.get());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * stored * stored);
}
}  // namespace

BENCHMARK(BM_ResizePlainPass)->Arg(2049)->Arg(8193)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Resize)
    ->ArgsProduct({{rmNearest, rmBilinear, rmBicubic, rmCrop}, {2049, 8193}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_NormalMapPlainPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NormalMap)->Unit(benchmark::kMillisecond)->UseRealTime();
