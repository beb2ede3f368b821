// Resizing a 4097 x 4097 map by each method to 2049 and 8193 cells a side, and the normal map of
// a 4097 x 4097 map, in cells per second, each beside a plain pass that reads and writes the same
// cells in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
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

namespace {

// A raw heightmap of 4097 x 4097 int16 cells read into a map, beside a plain read of the same
// file into a buffer of its size (what numpy's fromfile does): fopen, fread into memory not
// touched before, fclose (neither side's freeing is timed). Each iteration times both in turn, the order changing every time; the
// file stays in the page cache, so both measure the copy, not the disk. Median of the times.
void BM_LoadRaw(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() / "lw_bench_loadraw.raw").string();
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
      state.SkipWithError("cannot write the raw file");
      return;
    }
    for (int32_t y = 0; y < SourceSize; ++y) std::fwrite(Hills().Int16Row(y), 2, size_t(SourceSize), f);
    std::fclose(f);
  }
  const size_t bytes = size_t(SourceSize) * SourceSize * 2;
  std::vector<double> ours, plain;
  auto seconds = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
  int64_t k = 0;
  for (auto _ : state) {
    auto loadMap = [&] {
      TTileHeightMap map;
      const auto t0 = std::chrono::steady_clock::now();
      const bool ok = map.LoadRaw(path, SourceSize, etInt16);
      const auto t1 = std::chrono::steady_clock::now();
      if (!ok) state.SkipWithError("LoadRaw failed");
      benchmark::DoNotOptimize(map.Data());
      ours.push_back(seconds(t0, t1));
      return seconds(t0, t1);
    };
    auto loadPlain = [&] {
      const auto t0 = std::chrono::steady_clock::now();
      auto buffer = std::make_unique_for_overwrite<uint8_t[]>(bytes);
      std::FILE* f = std::fopen(path.c_str(), "rb");
      const size_t got = f ? std::fread(buffer.get(), 1, bytes, f) : 0;
      if (f) std::fclose(f);
      benchmark::DoNotOptimize(buffer.get());
      const auto t1 = std::chrono::steady_clock::now();
      if (got != bytes) state.SkipWithError("plain read failed");
      plain.push_back(seconds(t0, t1));
    };
    double t = 0;
    if (k++ & 1) {
      loadPlain();
      t = loadMap();
    } else {
      t = loadMap();
      loadPlain();
    }
    state.SetIterationTime(t);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  std::filesystem::remove(path);
  state.counters["LoadRaw_ms"] = 1e3 * median(ours);
  state.counters["fread_ms"] = 1e3 * median(plain);
  state.counters["ratio"] = median(ours) / median(plain);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_LoadRaw)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace
