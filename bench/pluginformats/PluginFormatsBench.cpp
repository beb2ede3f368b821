// The file formats of the HMP5 and Terragen plug-ins over a 513 x 513 map held by a minimal host:
// HMP5 tile bytes (one normal-table search per vertex), a Terragen export and its import.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Streams.h"
#include "plugins/corekit/TerragenTransfer.h"
#include "plugins/kestrelout/Hmp5Writer.h"
#include "foundation/geometry/MdlVertexNormals.h"

namespace {

constexpr int32_t kSize = 513;
std::vector<int16_t> gHeights(size_t(kSize) * kSize);

TPluginHostTable MakeHost() {
  for (int32_t y = 0; y < kSize; ++y)
    for (int32_t x = 0; x < kSize; ++x)
      gHeights[size_t(y) * kSize + x] = int16_t(2000 * std::sin(x * 0.05) * std::cos(y * 0.03));
  TPluginHostTable t{};
  t.GetHeightMapWidth = [] { return kSize; };
  t.GetHeightMapHeight = [] { return kSize; };
  t.GetTerrainWidth = [] { return 1000.0f; };
  t.GetTerrainDepth = [] { return 1000.0f; };
  t.GetHeightScale = [] { return 0.5f; };
  t.SetTileSize = [](float) {};
  t.SetHeightScale = [](float) {};
  t.GetMinMaxHeight = [](int32_t* lo, int32_t* hi) {
    *lo = -2000;
    *hi = 2000;
  };
  t.ResizeHeightMap = [](int32_t, int32_t, int32_t) { return 0; };
  t.GetHeight = [](int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < kSize && y < kSize ? int32_t(gHeights[size_t(y) * kSize + x]) : 0;
  };
  t.SetHeight = [](int32_t x, int32_t y, int32_t h) {
    if (x >= 0 && y >= 0 && x < kSize && y < kSize) gHeights[size_t(y) * kSize + x] = int16_t(h);
  };
  t.GetNormal = [](float u, float v, float* n) {
    const float a = u * 6.0f, b = v * 4.0f;
    const float len = std::sqrt(std::sin(a) * std::sin(a) + std::cos(b) * std::cos(b) + 1.0f);
    n[0] = std::sin(a) / len, n[1] = std::cos(b) / len, n[2] = 1.0f / len;
  };
  t.HostFree = [](void* p) { std::free(p); };
  return t;
}

const TPluginHostTable gHost = MakeHost();

void BM_Hmp5Tile(benchmark::State& state) {
  std::vector<uint8_t> skin(64 * 64 * 4, 128);
  THmp5Tile tile;
  tile.Nx = tile.Ny = kSize;
  tile.TileW = tile.TileD = 1000;
  tile.Skin = skin.data();
  tile.SkinW = tile.SkinH = tile.TextureW = 64;
  tile.Mip = true;
  for (auto _ : state) {
    TSimpleByteArray bytes;
    TOMemStream out(bytes);
    benchmark::DoNotOptimize(WriteHmp5Tile(out, gHost, tile));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize);
}
BENCHMARK(BM_Hmp5Tile)->Unit(benchmark::kMillisecond);

// The normal-table search alone, for comparison with the whole tile.
void BM_NearestNormalIndex(benchmark::State& state) {
  float n[3] = {0.3f, 0.4f, 0.866f};
  for (auto _ : state) {
    benchmark::DoNotOptimize(NearestNormalIndex(n));
    n[0] = -n[0];
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NearestNormalIndex);

void BM_TerragenExportImport(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() / "lw-bench-ter.ter").string();
  for (auto _ : state) {
    ExportTerragenFile(gHost, path);
    ImportTerragenFile(gHost, path);
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize);
}
BENCHMARK(BM_TerragenExportImport)->Unit(benchmark::kMillisecond);

}  // namespace
