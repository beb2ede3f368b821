// The preview tile sub-mesh on a 2 x 2 export of 128 x 128-cell tiles (66049 vertices): building
// it from the exporter, and the collapse walk of one draw at several vertex counts, whole grid
// and one tile, beside the exporter's cut of every tile at the same count.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Mesh.h"
#include "export/TerrainXFileExporter.h"
#include "export/TileLodSubMesh.h"
#include "foundation/heightmap/TerrainHeightMap.h"

namespace {

struct TLodFixture {
  std::unique_ptr<TTerrainHeightMap> Map;
  std::unique_ptr<TTerrainXFileExporter> Exporter;
  TLodFixture() {
    Map = std::make_unique<TTerrainHeightMap>(257, 257);
    for (int y = 0; y < 257; ++y)
      for (int x = 0; x < 257; ++x) Map->SetValue(x, y, int16_t((x * 37 + y * 91) % 211 * 5 + (x * y) % 17));
    Map->SetExtents(1000, 1000, 0.1f);
    Map->FillBorder();
    Exporter = std::make_unique<TTerrainXFileExporter>(Map.get(), nullptr, "b", "", 2, 2, 128, 128, 16, 16, 0, 1,
                                                       1.0f, false, false, false, false, 1, 1);
    Exporter->BuildProgressiveMeshes();
  }
  static TLodFixture& Get() {
    static TLodFixture fixture;
    return fixture;
  }
};

void BM_TileLodBuild(benchmark::State& state) {
  auto& f = TLodFixture::Get();
  for (auto _ : state) {
    TMesh mesh(nullptr);
    benchmark::DoNotOptimize(f.Exporter->CreateTileLodSubMesh(&mesh.GetSubMeshes()));
  }
}
BENCHMARK(BM_TileLodBuild)->Unit(benchmark::kMillisecond);

// Argument: the share of the vertices shown, in percent; second: 1 for one tile only.
void BM_TileLodDrawWalk(benchmark::State& state) {
  auto& f = TLodFixture::Get();
  TMesh mesh(nullptr);
  TTileLodSubMesh* tile = f.Exporter->CreateTileLodSubMesh(&mesh.GetSubMeshes());
  tile->SetVertexCount(int(int64_t(f.Exporter->GetVertexCount()) * state.range(0) / 100));
  tile->SetSingleTileMode(state.range(1) != 0);
  TTemplateArray<int> drawn;
  for (auto _ : state) {
    tile->CollectDrawnTriangles(drawn);
    benchmark::DoNotOptimize(drawn.Data());
  }
  state.counters["triangles"] = drawn.Count() / 3;
}
BENCHMARK(BM_TileLodDrawWalk)
    ->Args({100, 0})
    ->Args({25, 0})
    ->Args({5, 0})
    ->Args({1, 0})
    ->Args({25, 1})
    ->Unit(benchmark::kMillisecond);

// The exporter's cut of all four tiles at the same share, for comparison.
void BM_ExporterCutAllTiles(benchmark::State& state) {
  auto& f = TLodFixture::Get();
  const int count = int(int64_t(f.Exporter->GetVertexCount()) * state.range(0) / 100);
  TVertexArray vertices, normals, texCoords;
  TTemplateArray<int> indices;
  for (auto _ : state)
    for (int ty = 0; ty < 2; ++ty)
      for (int tx = 0; tx < 2; ++tx) {
        f.Exporter->BuildProgressiveTile(tx, ty, count, vertices, normals, texCoords, indices);
        benchmark::DoNotOptimize(indices.Data());
      }
}
BENCHMARK(BM_ExporterCutAllTiles)->Arg(25)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
