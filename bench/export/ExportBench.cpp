// The exporter's grid sampling, each writer on a 2 x 2 export of 64 x 64-cell tiles, a 4097 x 4097
// map exported as the dialog offers it for each mesh type, and chunk data appends.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "export/Chunk.h"
#include "export/TerrainXFileExporter.h"
#include "foundation/Progress.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"

namespace {

// The stretches between two steps of an export's progress (the window's waits for events): the
// longest with where on the bar it ended, and every one over 0.25 s.
struct TGaps : TProgress {
  std::chrono::steady_clock::time_point Last = std::chrono::steady_clock::now();
  double Longest = 0, At = 0;
  int64_t Steps = 0;
  std::string Over;
  bool Step(int64_t count, int64_t maximum) override {
    const auto now = std::chrono::steady_clock::now();
    const double gap = std::chrono::duration<double>(now - Last).count();
    const double where = maximum > 0 ? double(count) / double(maximum) : 1.0;
    if (gap > 0.25) {
      char text[48];
      std::snprintf(text, sizeof text, " %.2fs@%.3f", gap, where);
      Over += text;
    }
    if (gap > Longest) {
      Longest = gap;
      At = where;
    }
    Last = now;
    ++Steps;
    return true;
  }
};

std::unique_ptr<TTerrainHeightMap> MakeMap(int size) {
  auto map = std::make_unique<TTerrainHeightMap>(size, size);
  std::mt19937 random(7);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) map->SetValue(x, y, int(random() % 2000));
  map->SetExtents(1000, 1000, 0.1f);
  return map;
}

struct TBenchFolder {
  std::filesystem::path Path;
  TBenchFolder() {
    Path = std::filesystem::temp_directory_path() / ("lw-export-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Path);
  }
  ~TBenchFolder() { std::filesystem::remove_all(Path); }
};

void BM_SampleGrid(benchmark::State& state) {
  auto map = MakeMap(257);
  const int samples = int(state.range(0));
  for (auto _ : state) {
    TTerrainXFileExporter e(map.get(), nullptr, "b", "/tmp", 4, 4, samples, samples, 16, 16, 0, 0, 1.0f, true,
                            false, false, false, 1, 1);
    benchmark::DoNotOptimize(e.GetVertices().Data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(4 * samples + 1) * (4 * samples + 1));
}
BENCHMARK(BM_SampleGrid)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_ExportTiles(benchmark::State& state) {
  auto map = MakeMap(129);
  TBitmap32 texture;
  texture.SetSize(256, 256);
  texture.Fill(0xFF336699u);
  TBenchFolder folder;
  const uint8_t type = uint8_t(state.range(0));
  TTerrainXFileExporter e(map.get(), &texture, "b", folder.Path.string(), 2, 2, 64, 64, 64, 64, 0, type, 1.0f, true,
                          false, false, false, 1, 1);
  for (auto _ : state) benchmark::DoNotOptimize(e.Export());
  state.SetItemsProcessed(state.iterations() * 4 * 65 * 65);
  state.SetLabel(type == 0 ? ".x" : type == 1 ? ".b3d" : type == 2 ? ".3ds" : ".mdl");
}
BENCHMARK(BM_ExportTiles)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A plain export of a 4097 x 4097 map as the dialog offers it for each mesh type (2048 samples a
// side, normals, a 1024 x 1024 texture; one tile for .x and .b3d, for .3ds and .mdl the fewest
// tiles that hold the format's counts, as the dialog picks them): the whole time with the grid's
// sampling apart, and the longest stretch between two steps of the progress (the window's longest
// wait for events, 0.25 s at most wanted) with where on the bar it ended.
void BM_ExportLargeMapAsOffered(benchmark::State& state) {
  auto map = MakeMap(4097);
  TBitmap32 texture;
  texture.SetSize(1024, 1024);
  texture.Fill(0xFF336699u);
  TBenchFolder folder;
  const uint8_t type = uint8_t(state.range(0));
  auto samplesFor = [](int32_t tiles) { return 4097 / (2 * tiles); };
  int32_t tilesX = 1, tilesY = 1;
  while (!TTerrainXFileExporter::TileFits(type, samplesFor(tilesX), samplesFor(tilesY))) {
    if (samplesFor(tilesX) >= samplesFor(tilesY))
      ++tilesX;
    else
      ++tilesY;
  }
  double sampling = 0, longest = 0, at = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    TGaps gaps;
    const auto t0 = std::chrono::steady_clock::now();
    TTerrainXFileExporter e(map.get(), &texture, "b", folder.Path.string(), tilesX, tilesY, samplesFor(tilesX),
                            samplesFor(tilesY), 1024 / tilesX, 1024 / tilesY, 0, type, 1.0f, true, false, false,
                            false, 1, 1, &gaps);
    sampling += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The grid's rows and the export report into one bar, as in the dialog.
    benchmark::DoNotOptimize(e.Export(-1, &gaps));
    gaps.Step(1, 1);
    if (gaps.Longest > longest) {
      longest = gaps.Longest;
      at = gaps.At;
    }
    steps += gaps.Steps;
  }
  state.counters["sampling_s"] = sampling / double(state.iterations());
  state.counters["longest_step_gap_s"] = longest;
  state.counters["longest_gap_ends_at"] = at;
  state.counters["steps"] = double(steps) / double(state.iterations());
  static const char* const kTypes[4] = {".x", ".b3d", ".3ds", ".mdl"};
  state.SetLabel(std::string(kTypes[type & 3]) + " " + std::to_string(tilesX) + " x " + std::to_string(tilesY) +
                 " tiles");
}
BENCHMARK(BM_ExportLargeMapAsOffered)->DenseRange(0, 3)->Unit(benchmark::kSecond)->Iterations(1);

// The same 4097 x 4097 map in a single tile with the largest tile texture the exporter takes
// (MaxTextureSide a side), resampled from a 4096 x 4096 terrain texture with detail in it and
// written as the dialog writes it (JPEG at quality 100, or BMP; inside the file for MDL5): the
// longest stretch between two steps of the progress and where on the bar it ended, as above. The
// .x tile has the dialog's 2048 samples a side; the .3ds and MDL5 tiles 128, which their counts
// hold.
void BM_ExportLargeTexture(benchmark::State& state) {
  auto map = MakeMap(4097);
  TBitmap32 texture;
  texture.SetSize(4096, 4096);
  std::mt19937 random(11);
  for (int32_t y = 0; y < texture.Height(); ++y) {
    uint8_t* p = texture.GetRow(y);
    for (int32_t x = 0; x < texture.Width(); ++x, p += 4) {
      const uint32_t noise = random();
      p[0] = uint8_t(x / 16 + (noise & 31));
      p[1] = uint8_t(y / 16 + ((noise >> 8) & 31));
      p[2] = uint8_t((x + y) / 32 + ((noise >> 16) & 31));
      p[3] = 255;
    }
  }
  TBenchFolder folder;
  const uint8_t meshType = uint8_t(state.range(0)), textureType = uint8_t(state.range(1));
  const int32_t samples = meshType == emtXFile ? 2048 : 128;
  const int32_t side = TTerrainXFileExporter::MaxTextureSide;
  double longest = 0, at = 0, exporting = 0;
  int64_t steps = 0;
  std::string over;
  for (auto _ : state) {
    TGaps gaps;
    TTerrainXFileExporter e(map.get(), &texture, "b", folder.Path.string(), 1, 1, samples, samples, side, side,
                            textureType, meshType, 1.0f, true, false, false, false, 1, 1, &gaps);
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(e.Export(-1, &gaps));
    exporting += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    gaps.Step(1, 1);
    if (gaps.Longest > longest) {
      longest = gaps.Longest;
      at = gaps.At;
    }
    steps += gaps.Steps;
    over = gaps.Over;
  }
  state.counters["export_s"] = exporting / double(state.iterations());
  state.counters["longest_step_gap_s"] = longest;
  state.counters["longest_gap_ends_at"] = at;
  state.counters["steps"] = double(steps) / double(state.iterations());
  static const char* const kTypes[4] = {".x", ".b3d", ".3ds", ".mdl"};
  state.SetLabel(std::string(kTypes[meshType & 3]) + " " +
                 (meshType == emtMdl ? "skin" : textureType == ettJpeg ? "JPEG" : "BMP") + " " +
                 std::to_string(side) + " x " +
                 std::to_string(side) +
                 (over.empty() ? std::string() : ", over 0.25 s:" + over));
}
BENCHMARK(BM_ExportLargeTexture)
    ->Args({emtXFile, ettJpeg})
    ->Args({emtXFile, ettBmp})
    ->Args({emt3ds, ettJpeg})
    ->Args({emtMdl, ettBmp})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_ChunkAppendFloats(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    TChunk chunk;
    chunk.SetTag("VRTS");
    for (int i = 0; i < n; ++i) chunk.AddFloat(float(i));
    benchmark::DoNotOptimize(chunk.ComputeSize(true));
  }
  state.SetBytesProcessed(state.iterations() * int64_t(n) * 4);
}
BENCHMARK(BM_ChunkAppendFloats)->Arg(1 << 16)->Arg(1 << 20);

}  // namespace
