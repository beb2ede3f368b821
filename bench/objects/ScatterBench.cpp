// Scattering a box over a 2049 x 2049 map with "Check for collisions": the scatter itself (every
// kept insert joins the terrain's sphere tree and its undo step; each candidate asks the tree
// whether it overlaps one) beside a brute-force check of the same candidates, each against every
// sphere kept before it. Both draw the same random numbers and keep the same candidates.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/KorTerrain.h"
#include "foundation/Random.h"
#include "objects/KorMesh.h"
#include "objects/KorvalenWorld.h"
#include "support/FakeEditorServices.h"
#include "tools/objects/MultiMeshTool.h"

namespace {

constexpr int kMapSize = 2049;
constexpr float kExtent = 2048.0f;

class TScatterServices : public TFakeEditorServices {
public:
  TScatterServices() : TFakeEditorServices(kMapSize, kMapSize) {
    Live->SetExtents(kExtent, kExtent, 0.05f);
    for (int y = 0; y < kMapSize; ++y)
      for (int x = 0; x < kMapSize; ++x)
        Live->SetValue(x, y, int16_t(400.0 * std::sin(x * 0.01) * std::cos(y * 0.013)));
    Live->RecalcMinMax();
    World = std::make_unique<TKorvalenWorld>();
    World->SetTerrain(std::make_unique<TKorTerrain>(World.get()));
    Terrain()->SetHeightMap(Live.get(), nullptr);
    Box = new TKorMesh(World.get());
    Box->AddBox(TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  }
  TKorvalenWorld* GetWorld() override { return World.get(); }
  TKorTerrain* GetTerrain() override { return Terrain(); }
  TKorTerrain* Terrain() const { return static_cast<TKorTerrain*>(World->GetTerrain()); }

  std::unique_ptr<TKorvalenWorld> World;
  TKorMesh* Box = nullptr;
};

// A grid of side x side candidates over the map, jittered by up to half the spacing, scaled
// 1 +- 0.5: neighbours overlap now and then.
void Configure(TMultiMeshData& data, TKorMesh* box, int side) {
  data.Object = box;
  data.SpacingX = data.SpacingZ = kExtent / float(side);
  data.SpacingVarianceX = data.SpacingVarianceZ = data.SpacingX * 0.5f;
  data.Scale = 1.2f;
  data.ScaleVariance = 0.5f;
  data.CheckCollisions = true;
  data.FixToTerrain = false;
  data.Seed = 7;
}

void BM_ScatterWithCollisions(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  int64_t kept = 0, tried = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto services = std::make_unique<TScatterServices>();
    TMultiMeshTool tool(services.get());
    Configure(tool.Data, services->Box, side);
    state.ResumeTiming();
    tool.Scatter(nullptr, nullptr);
    state.PauseTiming();
    kept = tool.Placed();
    tried = tool.CandidatesTried();
    services.reset();
    state.ResumeTiming();
  }
  state.counters["candidates"] = double(tried);
  state.counters["kept"] = double(kept);
  state.SetItemsProcessed(state.iterations() * tried);
}

// The same candidates and draws; each survivor of the inside test is checked against every sphere
// kept before it.
void BM_BruteForceCollisions(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  TScatterServices services;
  TMultiMeshData data;
  Configure(data, services.Box, side);
  const TBoundingSphere local = services.Box->GetBoundingSphere();
  int64_t kept = 0, tried = 0;
  for (auto _ : state) {
    std::vector<TBoundingSphere> spheres;
    TRandom random(static_cast<uint32_t>(data.Seed));
    tried = 0;
    // The grid as the scatter counts it: the extent over the spacing, truncated.
    const auto columns = static_cast<int>(std::trunc(double(kExtent) / double(data.SpacingX)));
    const auto rows = static_cast<int>(std::trunc(double(kExtent) / double(data.SpacingZ)));
    float z = data.SpacingZ * 0.5f;
    for (int row = 0; row < rows; ++row, z += data.SpacingZ) {
      float x = data.SpacingX * 0.5f;
      for (int column = 0; column < columns; ++column, x += data.SpacingX) {
        ++tried;
        const float xj = x + data.SpacingVarianceX * ScatterFactor(random.Next());
        const float zj = z + data.SpacingVarianceZ * ScatterFactor(random.Next());
        if (!(xj >= 0 && xj <= kExtent && zj >= 0 && zj <= kExtent)) continue;
        const float h = services.Live->InterpolateHeight(xj / kExtent, zj / kExtent);
        float s = data.Scale + data.ScaleVariance * ScatterFactor(random.Next());
        if (!(s >= 0.0001f)) s = 0.0001f;
        random.Next();
        random.Next();
        random.Next();
        const TBoundingSphere sphere(TVector3d(xj + local.Centre.x * s, h + local.Centre.y * s, zj + local.Centre.z * s),
                                     local.Radius * s);
        bool hit = false;
        for (const TBoundingSphere& other : spheres) {
          const TVector3d d = other.Centre - sphere.Centre;
          const float reach = other.Radius + sphere.Radius;
          if (d.x * d.x + d.y * d.y + d.z * d.z < reach * reach) {
            hit = true;
            break;
          }
        }
        if (!hit) spheres.push_back(sphere);
      }
    }
    kept = int64_t(spheres.size());
    benchmark::DoNotOptimize(spheres.data());
  }
  state.counters["candidates"] = double(tried);
  state.counters["kept"] = double(kept);
  state.SetItemsProcessed(state.iterations() * tried);
}

}  // namespace

// 100 x 100 = 10,000, 173 x 173 = 29,929 and 316 x 316 = 99,856 candidates.
BENCHMARK(BM_ScatterWithCollisions)->Arg(100)->Arg(173)->Arg(316)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BruteForceCollisions)->Arg(100)->Arg(173)->Arg(316)->Unit(benchmark::kMillisecond)->Iterations(1);
