// Brush stamps on a 4097 x 4097 map and erosion on a 2049 x 2049 map, each beside a plain
// reference measured in the same run: a pass that reads and writes the same cells for the
// add/level/build stamps, a plain 3 x 3 box filter over the same cells for smooth/sharpen, and a
// textbook 8-neighbour talus erosion for the thermal erosion.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Random.h"
#include "foundation/brush/BrushBitmap.h"
#include "foundation/brush/Filter.h"
#include "foundation/erosion/Erosion.h"
#include "foundation/heightmap/TerrainHeightMap.h"

namespace {

void FillHills(TTileHeightMap& map) {
  const int w = map.GetWidth(), h = map.GetHeight();
  TRandom random(99);
  for (int y = 0; y < h; ++y) {
    int16_t* row = map.Int16Row(y);
    for (int x = 0; x < w; ++x) {
      double v = 6000 * std::sin(x * 0.006) * std::cos(y * 0.0045) + 2500 * std::sin((x + y) * 0.013) +
                 400 * std::sin(x * 0.21) * std::sin(y * 0.17);
      row[x] = static_cast<int16_t>(v + random.Next() % 64);
    }
  }
  map.FillBorder();
  map.RecalcMinMax();
}

TTerrainHeightMap& StampMap() {
  static std::unique_ptr<TTerrainHeightMap> map = [] {
    auto m = std::make_unique<TTerrainHeightMap>(4097, 4097);
    FillHills(*m);
    return m;
  }();
  return *map;
}

enum TOperation { opAdd, opLevel, opBuild, opNoise, opSmooth, opSharpen, opPlainPass, opPlainBox };

void BM_Stamp(benchmark::State& state) {
  const auto op = static_cast<TOperation>(state.range(0));
  const int radius = static_cast<int>(state.range(1));
  const int d = 2 * radius;
  TTerrainHeightMap& map = StampMap();
  TBrushBitmap brush(d);
  if (op == opAdd || op == opBuild)
    brush.MakeRoundBrush(op == opAdd ? 3 : 200);
  else
    brush.MakeDisc(op == opLevel ? 1000 : 5);
  TBoxFilter filter(1, 1.0f);
  const int cx = 2048, cy = 2048;
  std::vector<int32_t> box(static_cast<size_t>(d) * d);
  SRand(1);
  for (auto _ : state) {
    switch (op) {
      case opAdd: map.AddBrush(brush, nullptr, cx, cy); break;
      case opLevel: map.SetToBrush(brush, nullptr, cx, cy); break;
      case opBuild: map.BuildToHeight(brush, nullptr, 3000.0f, cx, cy); break;
      case opNoise: map.AddNoise(brush, nullptr, cx, cy); break;
      case opSmooth: map.SmoothBrush(brush, filter, nullptr, cx, cy); break;
      case opSharpen: map.SharpenBrush(brush, filter, nullptr, cx, cy); break;
      case opPlainPass:
        // Reads and writes every cell of the brush's square once.
        for (int i = 0; i < d; ++i) {
          int16_t* row = map.Int16Row(cy + i - radius) + (cx - radius);
          const int16_t* w = brush.Row(i);
          for (int j = 0; j < d; ++j) row[j] = static_cast<int16_t>(row[j] + w[j]);
        }
        break;
      case opPlainBox:
        // A plain 3 x 3 mean over the same cells: sums into a buffer, then written back.
        for (int i = 0; i < d; ++i) {
          const int y = cy + i - radius;
          const int16_t* up = map.Int16Row(y - 1) + (cx - radius);
          const int16_t* mid = map.Int16Row(y) + (cx - radius);
          const int16_t* down = map.Int16Row(y + 1) + (cx - radius);
          int32_t* out = box.data() + static_cast<size_t>(i) * d;
          for (int j = 0; j < d; ++j)
            out[j] = (up[j - 1] + up[j] + up[j + 1] + mid[j - 1] + mid[j] + mid[j + 1] + down[j - 1] + down[j] +
                      down[j + 1]) / 9;
        }
        for (int i = 0; i < d; ++i) {
          int16_t* row = map.Int16Row(cy + i - radius) + (cx - radius);
          const int32_t* in = box.data() + static_cast<size_t>(i) * d;
          for (int j = 0; j < d; ++j) row[j] = static_cast<int16_t>(in[j]);
        }
        break;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * d * d);
  static const char* const names[] = {"add", "level", "build", "noise", "smooth", "sharpen", "plain pass", "plain 3x3 box"};
  state.SetLabel(names[op]);
}

void StampArguments(benchmark::internal::Benchmark* b) {
  for (int op : {opPlainPass, opAdd, opLevel, opBuild, opNoise, opPlainBox, opSmooth, opSharpen})
    for (int r : {8, 64, 256}) b->Args({op, r});
  b->ArgNames({"op", "radius"});
}
BENCHMARK(BM_Stamp)->Apply(StampArguments);

std::unique_ptr<TTerrainHeightMap> ErosionMap() {
  auto m = std::make_unique<TTerrainHeightMap>(2049, 2049);
  FillHills(*m);
  return m;
}

// Textbook thermal erosion: each cell hands a share of its excess over the talus difference to
// its lower neighbours in proportion to their drops, in place, 8 neighbours.
void TextbookThermal(std::vector<int32_t>& h, int w, int ht, int passes, int talus, float c) {
  const int dx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
  const int dy[8] = {1, 1, 1, 0, -1, -1, -1, 0};
  for (int p = 0; p < passes; ++p)
    for (int y = 1; y < ht - 1; ++y)
      for (int x = 1; x < w - 1; ++x) {
        const int32_t here = h[static_cast<size_t>(y) * w + x];
        int32_t total = 0, largest = 0;
        int32_t drops[8];
        for (int k = 0; k < 8; ++k) {
          int32_t diff = here - h[static_cast<size_t>(y + dy[k]) * w + x + dx[k]];
          drops[k] = diff > talus ? diff : 0;
          total += drops[k];
          largest = std::max(largest, drops[k]);
        }
        if (total == 0) continue;
        const float moved = c * static_cast<float>(largest - talus);
        for (int k = 0; k < 8; ++k)
          if (drops[k])
            h[static_cast<size_t>(y + dy[k]) * w + x + dx[k]] +=
                static_cast<int32_t>(moved * static_cast<float>(drops[k]) / static_cast<float>(total));
        h[static_cast<size_t>(y) * w + x] -= static_cast<int32_t>(moved);
      }
}

void BM_TextbookThermal(benchmark::State& state) {
  auto map = ErosionMap();
  const int w = map->GetWidth(), h = map->GetHeight();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<int32_t> cells(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) cells[static_cast<size_t>(y) * w + x] = map->Int16Row(y)[x];
    state.ResumeTiming();
    TextbookThermal(cells, w, h, 4, 1, 0.3f);
    benchmark::DoNotOptimize(cells.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 4 * w * h);
}
BENCHMARK(BM_TextbookThermal)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Arguments: the probability in percent and the thread setting (0 picks them from the machine;
// threads are used only where the result is the single-threaded one, without random draws).
void BM_ErodeThermal(benchmark::State& state) {
  SetErosionThreadCount(static_cast<int32_t>(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    auto map = ErosionMap();
    TTerrainHeightMap erosion(map->GetWidth(), map->GetHeight());
    TTerrainHeightMap deposit(map->GetWidth(), map->GetHeight());
    state.ResumeTiming();
    // Talus of 45 degrees at spacing 1 is a drop of 1, as in the textbook run.
    map->ErodeThermal(erosion, deposit, nullptr, 4, static_cast<float>(state.range(0)) / 100.0f, 0.3f, 45.0f, false,
                      0.1f, nullptr);
    benchmark::DoNotOptimize(map->Data());
  }
  SetErosionThreadCount(0);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 4 * 2049 * 2049);
}
BENCHMARK(BM_ErodeThermal)
    ->Args({100, 1})
    ->Args({25, 1})
    ->Args({100, 0})
    ->ArgNames({"probability%", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Steps per second: every move of a drop from one cell to the next.
void BM_ErodeFluvial(benchmark::State& state) {
  int64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto map = ErosionMap();
    TTerrainHeightMap erosion(map->GetWidth(), map->GetHeight());
    TTerrainHeightMap deposit(map->GetWidth(), map->GetHeight());
    SRand(1);
    state.ResumeTiming();
    int64_t taken = 0;
    map->ErodeFluvial(erosion, deposit, nullptr, true, 4, 0.25f, 0.3f, 45.0f, false, 0.1f, nullptr, &taken);
    steps += taken;
    benchmark::DoNotOptimize(map->Data());
  }
  state.counters["steps"] = benchmark::Counter(static_cast<double>(steps) / static_cast<double>(state.iterations()));
  state.counters["steps_per_second"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 4 * 2049 * 2049);
}
BENCHMARK(BM_ErodeFluvial)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
