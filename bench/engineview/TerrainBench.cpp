// The editor terrain on llvmpipe: frame time of 1025 and 2049 square maps, a 64 x 64 brush
// update against a full re-mesh of a 2049 square map (both measured here: new vertices and the
// recompile of the lists released, without the frame that then draws them, which costs the same
// either way), and the mesh's memory per heightmap cell.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>

#include "engine/Camera.h"
#include "engine/KorTerrain.h"
#include "engine/OffscreenGLWindow.h"
#include "engine/World.h"
#include "engine/WorldCanvas.h"
#include "engine/WorldRenderer.h"
#include "foundation/heightmap/CellRect.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"

namespace {

struct TScene {
  explicit TScene(int cells) : Map(cells, cells) {
    for (int y = 0; y < cells; ++y)
      for (int x = 0; x < cells; ++x) Map.SetValue(x, y, (x * 7 + y * 13) % 500);
    Map.SetExtents(4000, 4000, 0.2f);
    Texture.SetSize(256, 256);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) Texture.SetPixelWord(x, y, 0xFF30A040u);
    Renderer = std::make_unique<TWorldRenderer>(&Window);
    auto terrain = std::make_unique<TKorTerrain>(&World);
    Terrain = terrain.get();
    World.SetTerrain(std::move(terrain));
    Terrain->SetHeightMap(&Map, &Texture);
    Terrain->SetSampleSteps(0, 0);
    Terrain->SetDrawMode(HeightMapDrawTextured);
    Terrain->SetSize(4000);
    Canvas.SetWorld(&World);
    Canvas.SetRenderer(Renderer.get());
    World.GetCamera()->SetPosition(TVector3d(2000, 1500, 4500));
    World.GetCamera()->SetRotation(TVector3d(0, 0.5f, 0));
  }
  ~TScene() {
    Window.MakeCurrent();
    World.SetTerrain(nullptr);
  }
  // The lists a change released, compiled again (what a re-mesh costs before the frame draws).
  void Compile() {
    Window.MakeCurrent();
    Terrain->GetSubMesh()->CompilePending(*Renderer);
    glFinish();
  }
  void Frame() {
    Canvas.Draw(0);
    Window.MakeCurrent();
    glFinish();
  }

  TOffscreenGLWindow Window{640, 480};
  TTerrainHeightMap Map;
  TBitmap32 Texture;
  std::unique_ptr<TWorldRenderer> Renderer;
  TWorld World;
  TKorTerrain* Terrain = nullptr;
  TWorldCanvas Canvas{&Window};
};

void BM_TerrainFrame(benchmark::State& state) {
  TScene scene(static_cast<int>(state.range(0)));
  scene.Frame();  // compiles the lists
  for (auto _ : state) scene.Frame();
  state.counters["vertices"] = scene.Terrain->GetMeshVertexCount();
}
BENCHMARK(BM_TerrainFrame)->Arg(1025)->Arg(2049)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RegionUpdate64(benchmark::State& state) {
  TScene scene(2049);
  scene.Frame();
  int i = 0;
  for (auto _ : state) {
    int x = 200 + (i % 20) * 64, y = 300 + (i % 17) * 64;
    ++i;
    scene.Terrain->UpdateMeshRegion(TCellRect(x, y + 64, x + 64, y));
    scene.Compile();
  }
}
BENCHMARK(BM_RegionUpdate64)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullRemesh(benchmark::State& state) {
  TScene scene(2049);
  scene.Frame();
  for (auto _ : state) {
    scene.Terrain->RebuildMesh();
    scene.Compile();
  }
}
BENCHMARK(BM_FullRemesh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MeshBytesPerCell(benchmark::State& state) {
  TScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(scene.Terrain->GetSubMesh()->GetArrayBytes());
  double cells = double(scene.Map.GetWidth()) * scene.Map.GetHeight();
  state.counters["array_bytes_per_cell"] = double(scene.Terrain->GetSubMesh()->GetArrayBytes()) / cells;
  state.counters["array_bytes_per_vertex"] =
      double(scene.Terrain->GetSubMesh()->GetArrayBytes()) / scene.Terrain->GetMeshVertexCount();
}
BENCHMARK(BM_MeshBytesPerCell)->Arg(1025)->Arg(2049)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
