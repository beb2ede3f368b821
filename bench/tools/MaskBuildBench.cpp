// Building the mask editor's result on a 2049 x 2049 terrain: 20 lines of width 9 (half at an
// absolute height, half copying the terrain) and one filled shape, beside a plain copy of the map
// measured in the same run (the part of every build that no drawing can avoid). Also with Smooth
// Result, and the rebuild that follows one added line point (the result view rebuilds on every
// change).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "tools/MaskBuild.h"

namespace {

constexpr int kSide = 2049;

struct TScene {
  TTileHeightMap Source{kSide, kSide};
  TTileHeightMap Mask{kSide, kSide};
  TMaskPointGroupList Groups;

  TScene() {
    for (int y = 0; y < kSide; ++y) {
      int16_t* row = Source.Int16Row(y);
      for (int x = 0; x < kSide; ++x)
        row[x] = int16_t(2000 + 1500 * std::sin(x * 0.004) * std::cos(y * 0.003) + ((x * 7 + y * 13) & 63));
    }
    Source.RecalcMinMax();
    for (int i = 0; i < 20; ++i) {
      auto g = std::make_unique<TMaskPointGroup>(false);
      g->LineThickness = 9;
      g->Mode = uint8_t(i & 1);
      g->AbsoluteHeight = int16_t(500 + i * 100);
      g->HeightAdjustment = int16_t(i - 10);
      // Each line crosses the map in four segments of varied slope.
      const float y0 = 50.0f + float(i) * 100.0f;
      g->Add(new TVector2d(10, y0));
      g->Add(new TVector2d(600, y0 + 180));
      g->Add(new TVector2d(1100, y0 - 150));
      g->Add(new TVector2d(1600, y0 + 90));
      g->Add(new TVector2d(2040, y0 + 20));
      Groups.Add(g.release());
    }
    auto shape = std::make_unique<TMaskPointGroup>(true);
    shape->LineThickness = 1;
    shape->Mode = 0;
    shape->AbsoluteHeight = 3000;
    for (const TVector2d& p : {TVector2d(300, 300), TVector2d(1500, 250), TVector2d(1800, 1200), TVector2d(900, 1800),
                               TVector2d(200, 1100)})
      shape->Add(new TVector2d(p));
    shape->Close();
    Groups.Add(shape.release());
  }
};

TScene& Scene() {
  static TScene scene;
  return scene;
}

void BM_MaskPlainCopy(benchmark::State& state) {
  TScene& s = Scene();
  for (auto _ : state) {
    auto copy = std::make_unique<TTerrainHeightMap>();
    copy->TTileHeightMap::Assign(s.Mask);
    benchmark::DoNotOptimize(copy->Int16Row(kSide / 2));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_MaskPlainCopy)->Unit(benchmark::kMillisecond);

void BM_MaskBuild(benchmark::State& state) {
  TScene& s = Scene();
  const bool smooth = state.range(0) != 0;
  for (auto _ : state) {
    std::unique_ptr<TTerrainHeightMap> result = BuildMask(s.Mask, s.Source, s.Groups, smooth);
    benchmark::DoNotOptimize(result->Int16Row(kSide / 2));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_MaskBuild)->Arg(0)->ArgName("smooth")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskBuild)->Arg(1)->ArgName("smooth")->Unit(benchmark::kMillisecond);

// The build beside the plain copy in the same iterations, each into fresh memory as the editor
// does: the build's time over the copy's is the counter "ratio" (its mark: 4).
void BM_MaskBuildOverCopy(benchmark::State& state) {
  TScene& s = Scene();
  double build = 0, copy = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    {
      auto plain = std::make_unique<TTerrainHeightMap>();
      plain->TTileHeightMap::Assign(s.Mask);
      benchmark::DoNotOptimize(plain->Int16Row(kSide / 2));
    }
    auto t1 = std::chrono::steady_clock::now();
    {
      std::unique_ptr<TTerrainHeightMap> result = BuildMask(s.Mask, s.Source, s.Groups, false);
      benchmark::DoNotOptimize(result->Int16Row(kSide / 2));
    }
    auto t2 = std::chrono::steady_clock::now();
    copy += std::chrono::duration<double>(t1 - t0).count();
    const double b = std::chrono::duration<double>(t2 - t1).count();
    build += b;
    state.SetIterationTime(b);
  }
  state.counters["ratio"] = copy > 0 ? build / copy : 0;
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_MaskBuildOverCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);

// One point added to the last line, then the whole result built again (what the result view does
// after each click of the line tool); the point is taken away again outside the timing.
void BM_MaskRebuildAfterOnePoint(benchmark::State& state) {
  TScene& s = Scene();
  TMaskPointGroup* line = s.Groups.MaskGroups(19);
  for (auto _ : state) {
    auto* point = line->Add(new TVector2d(1200, 1900));
    std::unique_ptr<TTerrainHeightMap> result = BuildMask(s.Mask, s.Source, s.Groups, false);
    benchmark::DoNotOptimize(result->Int16Row(kSide / 2));
    state.PauseTiming();
    line->Remove(point);
    delete point;
    result.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_MaskRebuildAfterOnePoint)->Unit(benchmark::kMillisecond);

}  // namespace
