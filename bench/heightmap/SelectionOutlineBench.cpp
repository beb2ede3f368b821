// Tracing a selection's outline and rebuilding the selection from it, in cells per second, on a
// round selection and on noise (a corner touch or hole at nearly every cell), beside a plain pass
// over the same cells and, on a smaller noisy map, beside offering every edge to the list one by
// one (the search through all paths that the tracer avoids).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "foundation/Random.h"
#include "foundation/heightmap/BitmapBoundary.h"
#include "foundation/heightmap/SelectionMask.h"
#include "tests/heightmap/EdgeByEdgeOutline.h"

namespace {

TSelectionMask Disc(int32_t size) {
  TSelectionMask m(size, size);
  const double r = size * 0.4, c = size * 0.5;
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x)
      if ((x - c) * (x - c) + (y - c) * (y - c) < r * r) m.SelectCell(x, y);
  return m;
}

TSelectionMask Noise(int32_t size) {
  TSelectionMask m(size, size);
  TRandom random(11);
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x)
      if (random.Next() & 1) m.SelectCell(x, y);
  return m;
}

TSelectionMask Make(int64_t kind, int32_t size) { return kind == 0 ? Disc(size) : Noise(size); }

void SetLabel(benchmark::State& state, int64_t kind, int32_t size) {
  state.SetLabel(std::string(kind == 0 ? "disc " : "noise ") + std::to_string(size));
  state.SetItemsProcessed(int64_t(state.iterations()) * size * size);
}

void BM_TraceOutline(benchmark::State& state) {
  const int32_t size = int32_t(state.range(1));
  const TSelectionMask mask = Make(state.range(0), size);
  for (auto _ : state) {
    TBitmapBoundaryList list;
    mask.TraceOutline(list);
    benchmark::DoNotOptimize(list.Count());
  }
  SetLabel(state, state.range(0), size);
}

void BM_FillFromOutline(benchmark::State& state) {
  const int32_t size = int32_t(state.range(1));
  const TSelectionMask mask = Make(state.range(0), size);
  TBitmapBoundaryList list;
  mask.TraceOutline(list);
  list.Translate(3, 2);
  TSelectionMask target(size, size);
  for (auto _ : state) {
    target.FillFromOutline(list);
    benchmark::DoNotOptimize(target.Cells()[0]);
  }
  SetLabel(state, state.range(0), size);
}

// Reads every cell and its neighbours once: the floor of any tracer.
void BM_PlainCellPass(benchmark::State& state) {
  const int32_t size = int32_t(state.range(1));
  const TSelectionMask mask = Make(state.range(0), size);
  for (auto _ : state) {
    int64_t n = 0;
    for (int32_t y = 0; y < size; ++y)
      for (int32_t x = 0; x < size; ++x)
        if (mask.IsSelected(x, y)) n += !mask.IsSelected(x, y - 1) + !mask.IsSelected(x, y + 1) +
                                        !mask.IsSelected(x - 1, y) + !mask.IsSelected(x + 1, y);
    benchmark::DoNotOptimize(n);
  }
  SetLabel(state, state.range(0), size);
}

void BM_EdgeByEdgeReference(benchmark::State& state) {
  const int32_t size = int32_t(state.range(1));
  const TSelectionMask m = Make(state.range(0), size);
  for (auto _ : state) {
    TBitmapBoundaryList list;
    AddOutlineEdgeByEdge(m, list);
    benchmark::DoNotOptimize(list.Count());
  }
  SetLabel(state, state.range(0), size);
}

}  // namespace

BENCHMARK(BM_TraceOutline)->Args({0, 1024})->Args({0, 4096})->Args({1, 1024})->Args({1, 128})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillFromOutline)->Args({0, 1024})->Args({0, 4096})->Args({1, 1024})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCellPass)->Args({0, 4096})->Args({1, 1024})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeByEdgeReference)->Args({1, 128})->Unit(benchmark::kMillisecond);
