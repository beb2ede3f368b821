// A world of 99,856 scattered boxes (a 316 x 316 grid over a 2049 square map, as the placement
// dialog makes them):
// - importing the file of those inserts into the world that holds them (every name clashes and is
//   made unique), beside the scatter that made them, measured in the same run;
// - Clear Objects (every top-level insert taken out as one step) and undoing the removal of the
//   first insert, each beside the 10 ms that a person still takes for at once;
// - one frame of the 3D view (llvmpipe) with all of them in view, beside the frame of the same
//   terrain without them.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <QGuiApplication>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/KorTerrain.h"
#include "engine/OffscreenGLWindow.h"
#include "engine/WorldCanvas.h"
#include "engine/WorldRenderer.h"
#include "foundation/Streams.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "objects/KorInsert.h"
#include "objects/KorMesh.h"
#include "objects/KorvalenWorld.h"
#include "support/FakeEditorServices.h"
#include "tools/objects/MultiMeshTool.h"
#include "tools/undo/ObjectUndo.h"

namespace {

constexpr int kMapSize = 2049;
constexpr float kExtent = 2048.0f;
constexpr int kSide = 316;
constexpr double kAtOnceSeconds = 0.010;

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point since) { return std::chrono::duration<double>(TClock::now() - since).count(); }

class TLargeWorld : public TFakeEditorServices {
public:
  TLargeWorld() : TFakeEditorServices(kMapSize, kMapSize) {
    Live->SetExtents(kExtent, kExtent, 0.05f);
    for (int y = 0; y < kMapSize; ++y)
      for (int x = 0; x < kMapSize; ++x) Live->SetValue(x, y, int16_t(400.0 * std::sin(x * 0.01) * std::cos(y * 0.013)));
    Live->RecalcMinMax();
    World = std::make_unique<TKorvalenWorld>();
    World->SetTerrain(std::make_unique<TKorTerrain>(World.get()));
    Terrain()->SetHeightMap(Live.get(), nullptr);
    Box = new TKorMesh(World.get());
    Box->SetName("Box");
    Box->AddBox(TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  }
  ~TLargeWorld() override { Undo.Clear(); }
  TKorvalenWorld* GetWorld() override { return World.get(); }
  TKorTerrain* GetTerrain() override { return Terrain(); }
  void Repaint3DView() override {}
  void SetObjectsSaved(bool) override {}
  void RebuildInsertTreeNodes() override {}
  void RebuildMeshTreeNodes() override {}
  void RebuildMarkerTreeNodes() override {}
  TKorTerrain* Terrain() const { return static_cast<TKorTerrain*>(World->GetTerrain()); }

  // The scatter of the dialog's defaults on a 316 x 316 grid; its time in seconds.
  double Scatter() {
    TMultiMeshTool tool(this);
    tool.Data.Object = Box;
    tool.Data.SpacingX = tool.Data.SpacingZ = kExtent / float(kSide);
    tool.Data.SpacingVarianceX = tool.Data.SpacingVarianceZ = tool.Data.SpacingX * 0.25f;
    tool.Data.Seed = 7;
    const auto start = TClock::now();
    tool.Scatter(nullptr, nullptr);
    const double seconds = Seconds(start);
    Undo.Clear();
    return seconds;
  }

  std::unique_ptr<TKorvalenWorld> World;
  TKorMesh* Box = nullptr;
};

std::vector<uint8_t> SaveObjects(TKorvalenWorld& world) {
  TSimpleByteArray bytes;
  TOMemStream out(bytes);
  world.SaveObjects(out);
  return std::vector<uint8_t>(bytes.Data, bytes.Data + bytes.Size);
}

void BM_ImportBesideScatter(benchmark::State& state) {
  double scatter = 0, import = 0;
  int32_t inserts = 0;
  for (auto _ : state) {
    TLargeWorld world;
    scatter = world.Scatter();
    const std::vector<uint8_t> bytes = SaveObjects(*world.World);
    TIMemStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    const auto start = TClock::now();
    world.World->LoadObjects(in, false);
    import = Seconds(start);
    state.SetIterationTime(import);
    inserts = world.Terrain()->GetInsertCount();
  }
  state.counters["inserts_after"] = inserts;
  state.counters["scatter_ms"] = scatter * 1000;
  state.counters["import_ms"] = import * 1000;
  state.counters["ratio"] = import / scatter;
}
BENCHMARK(BM_ImportBesideScatter)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Clear Objects as the main window builds it: every insert taken out as one, in a step of its
// own; the next read of the list included.
void BM_ClearObjects(benchmark::State& state) {
  TLargeWorld world;
  world.Scatter();
  double total = 0;
  for (auto _ : state) {
    const auto start = TClock::now();
    auto step = std::make_unique<TKorMeshCompUndo>(&world);
    auto* op = new TKorInsertClearUndoOp(&world);
    step->Add(op);
    op->Redo();
    benchmark::DoNotOptimize(world.Terrain()->GetInsertCount());
    const double seconds = Seconds(start);
    total += seconds;
    state.SetIterationTime(seconds);
    step->Undo();
  }
  state.counters["ratio"] = total / double(state.iterations()) / kAtOnceSeconds;
}
BENCHMARK(BM_ClearObjects)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Removing the first of the inserts as one step, then undoing it: the time of the undo with the
// next read of the list (where the project tree takes its order from).
void BM_UndoRemoveFirst(benchmark::State& state) {
  TLargeWorld world;
  world.Scatter();
  double undo = 0, remove = 0, total = 0;
  for (auto _ : state) {
    TInsert* first = world.Terrain()->GetInsert(0);
    auto op = std::make_unique<TKorInsertRemoveUndoOp>(&world, first, false);
    auto start = TClock::now();
    op->Redo();
    benchmark::DoNotOptimize(world.Terrain()->GetInsert(0));
    remove = Seconds(start);
    start = TClock::now();
    op->Undo();
    benchmark::DoNotOptimize(world.Terrain()->GetInsert(0));
    undo = Seconds(start);
    total += undo;
    state.SetIterationTime(undo);
    if (world.Terrain()->GetInsert(0) != first) state.SkipWithError("the first insert did not come back first");
  }
  state.counters["remove_ms"] = remove * 1000;
  state.counters["ratio"] = total / double(state.iterations()) / kAtOnceSeconds;
}
BENCHMARK(BM_UndoRemoveFirst)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

// --- The 3D view ---

namespace {

// The editor terrain of a 1025 square map seen whole from above one edge, on an offscreen
// 640 x 480 view, as the 3D view draws it.
struct TViewScene {
  TViewScene() : Map(1025, 1025) {
    for (int y = 0; y < 1025; ++y)
      for (int x = 0; x < 1025; ++x) Map.SetValue(x, y, int16_t(400.0 * std::sin(x * 0.02) * std::cos(y * 0.026)));
    Map.SetExtents(4000, 4000, 0.2f);
    Map.RecalcMinMax();
    Texture.SetSize(256, 256);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) Texture.SetPixelWord(x, y, 0xFF30A040u);
    Renderer = std::make_unique<TWorldRenderer>(&Window);
    World = std::make_unique<TKorvalenWorld>();
    auto terrain = std::make_unique<TKorTerrain>(World.get());
    Terrain = terrain.get();
    World->SetTerrain(std::move(terrain));
    Terrain->SetHeightMap(&Map, &Texture);
    Terrain->SetDrawMode(HeightMapDrawTextured);
    Terrain->SetSize(4000);
    Canvas.SetWorld(World.get());
    Canvas.SetRenderer(Renderer.get());
    World->GetCamera()->SetPosition(TVector3d(2000, 1500, 4500));
    World->GetCamera()->SetRotation(TVector3d(0, 0.5f, 0));
  }
  ~TViewScene() {
    Window.MakeCurrent();
    World->SetTerrain(nullptr);
  }
  // 316 x 316 boxes standing on the map, every one in view.
  void AddInserts() {
    auto* box = new TKorMesh(World.get());
    box->SetName("Box");
    box->AddBox(TVector3d(-3, 0, -3), TVector3d(3, 6, 3));
    TSimpleList tops;
    const float spacing = 4000.0f / kSide;
    for (int row = 0; row < kSide; ++row)
      for (int column = 0; column < kSide; ++column) {
        const float x = (float(column) + 0.5f) * spacing, z = (float(row) + 0.5f) * spacing;
        auto* insert = new TKorMeshInsert(World.get(), box);
        TMatrix m;
        m.Translate(x, Map.InterpolateHeight(x / 4000.0f, z / 4000.0f), z);
        insert->SetLocalMatrix(m);
        tops.Add(insert);
      }
    Terrain->AddInserts(tops);
  }
  void Frame() {
    Canvas.Draw(0);
    Window.MakeCurrent();
    glFinish();
  }
  // Seconds per frame over `frames` frames, after one that compiles what it needs.
  double TimeFrames(int frames) {
    Frame();
    const auto start = TClock::now();
    for (int i = 0; i < frames; ++i) Frame();
    return Seconds(start) / frames;
  }

  TOffscreenGLWindow Window{640, 480};
  TTerrainHeightMap Map;
  TBitmap32 Texture;
  std::unique_ptr<TWorldRenderer> Renderer;
  std::unique_ptr<TKorvalenWorld> World;
  TKorTerrain* Terrain = nullptr;
  TWorldCanvas Canvas{&Window};
};

QGuiApplication& Application() {
  static int argc = 1;
  static char name[] = "bench_objects";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

void BM_FrameWithInsertsBesideEmptyTerrain(benchmark::State& state) {
  Application();
  TViewScene scene;
  double empty = 0, full = 0;
  for (auto _ : state) {
    empty = scene.TimeFrames(5);
    scene.AddInserts();
    full = scene.TimeFrames(5);
    state.SetIterationTime(full);
  }
  state.counters["inserts"] = scene.Terrain->GetInsertCount();
  state.counters["empty_ms"] = empty * 1000;
  state.counters["ratio"] = full / empty;
}
BENCHMARK(BM_FrameWithInsertsBesideEmptyTerrain)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
