// The progressive mesher over export grids of 257 x 257 and 513 x 513 vertices, beside a plain
// pass that builds the normal of every triangle of the same grid, timed in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "export/progmesh/ProgressiveMesher.h"
#include "foundation/Random.h"

namespace {

// Rolling hills with some noise, 1 unit per cell: varied collapse costs, as real terrain has.
struct TBenchGrid {
  int32_t side;  // vertices per side
  std::vector<TVector3d> positions;
  TProgressiveGrid grid;

  explicit TBenchGrid(int32_t vertsPerSide) : side(vertsPerSide) {
    TRandom random(1234);
    for (int32_t j = 0; j < side; ++j)
      for (int32_t k = 0; k < side; ++k) {
        float h = 20.0f * std::sin(j * 0.031f) * std::cos(k * 0.027f) + 6.0f * std::sin((j + 2 * k) * 0.11f) +
                  static_cast<float>(random.Next() % 100) * 0.01f;
        positions.emplace_back(static_cast<float>(k), h, static_cast<float>(j));
      }
    grid.vertices = positions.data();
    grid.samplesX = grid.samplesY = 64;
    grid.tilesX = grid.tilesY = (side - 1) / 64;
    grid.rect = TProgressiveRect{0, 0, static_cast<float>(side - 1), static_cast<float>(side - 1), true};
  }
};

const TBenchGrid& Grid(int32_t side) {
  static TBenchGrid g257(257), g513(513);
  return side == 257 ? g257 : g513;
}

void BM_ProgressiveMesh(benchmark::State& state) {
  const TBenchGrid& g = Grid(static_cast<int32_t>(state.range(0)));
  int64_t collapses = 0;
  int32_t buckets = 0;
  for (auto _ : state) {
    TProgressiveMesher mesher;
    TTemplateArray<int> collapseMap, vertexOrder, inverseOrder;
    bool ok = mesher.Build(g.grid, collapseMap, vertexOrder, inverseOrder);
    benchmark::DoNotOptimize(ok);
    collapses += mesher.VertexCount() - mesher.MinimumVertices();
    buckets = mesher.Buckets().BucketsX() * mesher.Buckets().BucketsZ();
  }
  state.counters["vertices"] = static_cast<double>(g.positions.size());
  state.counters["buckets"] = buckets;
  state.counters["collapses/s"] = benchmark::Counter(static_cast<double>(collapses), benchmark::Counter::kIsRate);
}

// The reference: one pass over the same triangles, each corner read and its normal built.
void BM_PlainTrianglePass(benchmark::State& state) {
  const TBenchGrid& g = Grid(static_cast<int32_t>(state.range(0)));
  const int32_t cols = g.side;
  int64_t triangles = 0;
  for (auto _ : state) {
    TVector3d sum;
    for (int32_t j = 0; j + 1 < g.side; ++j)
      for (int32_t k = 0; k + 1 < cols; ++k) {
        const TVector3d* a = &g.positions[static_cast<size_t>(j * cols + k)];
        const TVector3d* b = a + cols;
        const TVector3d* c = a + 1;
        const TVector3d* d = c + cols;
        sum += ((*b - *a).Cross(*c - *b)).Normalised();
        sum += ((*b - *c).Cross(*d - *b)).Normalised();
        triangles += 2;
      }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsRate);
}

// The grid part alone (linked vertices and triangles, no costs).
void BM_BuildLinkedGrid(benchmark::State& state) {
  const TBenchGrid& g = Grid(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    TProgressiveMesher mesher;
    benchmark::DoNotOptimize(mesher.BuildGrid(g.grid));
  }
}

BENCHMARK(BM_ProgressiveMesh)->Arg(257)->Arg(513)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BuildLinkedGrid)->Arg(257)->Arg(513)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTrianglePass)->Arg(257)->Arg(513)->Unit(benchmark::kMillisecond);

}  // namespace
