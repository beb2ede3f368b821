// The mesh tools among many inserts: a rectangle selection through the sphere tree against testing
// every insert's bounding sphere on the same frustum, and one drag step moving 1,000 selected
// inserts (matrices and sphere tree) against re-registering every insert and against the bare
// matrix loop; each at 10,000 and 100,000 inserts.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/Frustum.h"
#include "engine/KorTerrain.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorvalenWorld.h"
#include "support/FakeEditorServices.h"
#include "tools/MeshTools.h"

namespace {

class TBenchServices : public TFakeEditorServices {
public:
  TKorvalenWorld* GetWorld() override { return World; }
  TKorTerrain* GetTerrain() override { return Terrain; }
  void Repaint3DView() override {}
  void SetObjectsSaved(bool) override {}
  TKorvalenWorld* World = nullptr;
  TKorTerrain* Terrain = nullptr;
};

struct TScene {
  explicit TScene(int count) {
    World = std::make_unique<TKorvalenWorld>();
    World->SetTerrain(std::make_unique<TKorTerrain>(World.get()));
    Terrain = static_cast<TKorTerrain*>(World->GetTerrain());
    auto* marker = static_cast<TKorMarker*>(World->CreateObject(MeshTypeKorMarker));
    marker->SetShape(MarkerCube, 2);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(0, 4000);
    TSimpleList tops;
    for (int i = 0; i < count; ++i) {
      auto* insert = new TKorMeshInsert(World.get(), marker);
      TMatrix m;
      m.Translate(across(random), 0, across(random));
      insert->SetLocalMatrix(m);
      tops.Add(insert);
      Inserts.push_back(insert);
    }
    Terrain->AddInserts(tops);
    Services.World = World.get();
    Services.Terrain = Terrain;
    Tool = std::make_unique<TTerrainMeshShiftTool>(&Services);
  }
  // The frustum of a 200 x 200 rectangle of the ground seen from 1000 above its middle.
  TFrustum Rectangle() const {
    const TVector3d eye(2000, 1000, 2000);
    TFrustum f;
    f.SetFromCorners(eye, {1900, 0, 1900}, {1900, 0, 2100}, {2100, 0, 2100}, {2100, 0, 1900}, 2);
    if (CountBrute(f) == 0) f.SetFromCorners(eye, {1900, 0, 1900}, {2100, 0, 1900}, {2100, 0, 2100}, {1900, 0, 2100}, 2);
    return f;
  }
  int CountBrute(const TFrustum& f) const {
    int n = 0;
    for (TKorMeshInsert* insert : Inserts) n += f.TestSphere(insert->GetBoundingSphere()) != 2;
    return n;
  }
  // The first 1,000 inserts (scattered over the whole terrain) selected.
  void SelectThousand() {
    for (size_t i = 0; i < Inserts.size(); ++i) Inserts[i]->Selected = i < 1000;
    Tool->DocumentChanged();
  }

  TBenchServices Services;
  std::unique_ptr<TKorvalenWorld> World;
  TKorTerrain* Terrain = nullptr;
  std::vector<TKorMeshInsert*> Inserts;
  std::unique_ptr<TTerrainMeshShiftTool> Tool;
};

TScene& Scene(int count) {
  static std::unique_ptr<TScene> scene;
  static int made = 0;
  if (made != count) {
    scene.reset();
    scene = std::make_unique<TScene>(count);
    made = count;
  }
  return *scene;
}

void BM_RectangleSelection(benchmark::State& state) {
  TScene& scene = Scene(int(state.range(0)));
  const TFrustum frustum = scene.Rectangle();
  for (auto _ : state) {
    scene.Tool->SelectInFrustum(frustum, false);
    benchmark::DoNotOptimize(scene.Tool->GetSelection().Count());
  }
  state.counters["selected"] = scene.Tool->GetSelection().Count();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RectangleBruteForce(benchmark::State& state) {
  TScene& scene = Scene(int(state.range(0)));
  const TFrustum frustum = scene.Rectangle();
  std::vector<TKorMeshInsert*> found;
  for (auto _ : state) {
    found.clear();
    for (TKorMeshInsert* insert : scene.Inserts) {
      const bool inside = insert->IsShown() && frustum.TestSphere(insert->GetBoundingSphere()) != 2;
      insert->Selected = inside;
      if (inside) found.push_back(insert);
    }
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["selected"] = double(found.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A back-and-forth drag: 200 steps one way, 200 back, so the inserts stay on the terrain.
TVector3d StepOf(int64_t i) { return ((i / 200) % 2 == 0) ? TVector3d(0.3f, 0, 0.2f) : TVector3d(-0.3f, 0, -0.2f); }

void BM_DragStep1000(benchmark::State& state) {
  TScene& scene = Scene(int(state.range(0)));
  scene.SelectThousand();
  int64_t i = 0;
  for (auto _ : state) scene.Tool->MoveSelection(StepOf(i++));
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_DragReregisterAll(benchmark::State& state) {
  TScene& scene = Scene(int(state.range(0)));
  scene.SelectThousand();
  TSphereTree& tree = scene.Terrain->GetSphereTree();
  int64_t i = 0;
  for (auto _ : state) {
    TMatrix m;
    m.Translate(StepOf(i++));
    for (size_t k = 0; k < 1000; ++k) scene.Inserts[k]->ApplyMatrix(m);
    for (TKorMeshInsert* insert : scene.Inserts) insert->RemoveFromSphereTree(tree);
    for (TKorMeshInsert* insert : scene.Inserts) insert->AddToSphereTree(tree);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DragBareMatrices(benchmark::State& state) {
  TScene& scene = Scene(int(state.range(0)));
  int64_t i = 0;
  for (auto _ : state) {
    TMatrix m;
    m.Translate(StepOf(i++));
    for (size_t k = 0; k < 1000; ++k) scene.Inserts[k]->ApplyMatrix(m);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

}  // namespace

BENCHMARK(BM_RectangleSelection)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectangleBruteForce)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStep1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragBareMatrices)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragReregisterAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
