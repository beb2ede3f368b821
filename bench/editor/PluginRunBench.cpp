// A plug-in run on the 4097 x 4097 project in the shown main window, through the real host table:
//   - the module's part: every sample read through slot 13 and written back through slot 12,
//     beside a plain loop doing the same to the same cells of the map in the same iteration;
//   - the end of the run (the undo capture of the changed rectangle, here the whole map, the
//     step pushed, the refresh of every view and the commit of the shadow copy) beside a memcpy
//     of the map's cells.
// Counters: loop_ms and plain_ms with their ratio (the mark is 4), end_ms and memcpy_ms with
// theirs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstring>
#include <memory>
#include <vector>

#include "EditorBench.h"
#include "foundation/UndoList.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "plugin-api/PluginInterface.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/plugins/PluginList.h"

namespace {

double Seconds(TBenchClock::time_point a, TBenchClock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// What the module's run does, and when its loop ended.
int32_t gDelta = 1;
TBenchClock::time_point gLoopStart, gLoopEnd;

void EverySample(TPluginHostTable* host, int32_t) {
  gLoopStart = TBenchClock::now();
  const int32_t w = host->GetHeightMapWidth(), h = host->GetHeightMapHeight();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) host->SetHeight(x, y, host->GetHeight(x, y) + gDelta);
  gLoopEnd = TBenchClock::now();
}

void BM_PluginRunEverySample(benchmark::State& state) {
  auto form = std::make_unique<THeightMapEditorForm>();
  form->show();
  if (!WaitUntil([&] { return form->FramesPainted() > 0; })) return state.SkipWithError("no first frame");
  const int32_t frames = form->FramesPainted();
  if (!form->LoadProject(ProjectPath())) return state.SkipWithError("load failed");
  if (!WaitUntil([&] { return form->FramesPainted() > frames; })) return state.SkipWithError("no frame after load");
  TTerrainHeightMap& map = *form->GetHeightMap();
  const int32_t w = map.GetWidth(), h = map.GetHeight();
  std::vector<int16_t> copy(size_t(w) * size_t(h));

  TPlugin plugin;
  plugin.Name = "Every sample";
  plugin.RunFunc = EverySample;
  double loop = 0, plain = 0, end = 0, copying = 0;
  int64_t k = 0;
  for (auto _ : state) {
    // Up by one, then down by one, so the heights stay where they were.
    gDelta = (k & 1) ? -1 : 1;
    const auto t0 = TBenchClock::now();
    form->RunPluginEntry(plugin);
    const auto t1 = TBenchClock::now();
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) map.SetValue(x, y, int16_t(map.GetValue(x, y) + gDelta));
    const auto t2 = TBenchClock::now();
    for (int32_t y = 0; y < h; ++y) std::memcpy(copy.data() + size_t(y) * w, map.Int16Row(y), size_t(w) * 2);
    benchmark::DoNotOptimize(copy.data());
    const auto t3 = TBenchClock::now();
    loop += Seconds(gLoopStart, gLoopEnd);
    end += Seconds(gLoopEnd, t1);
    plain += Seconds(t1, t2);
    copying += Seconds(t2, t3);
    state.SetIterationTime(Seconds(t0, t1));
    state.PauseTiming();
    // The plain loop's change is taken back, and the history kept short.
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) map.SetValue(x, y, int16_t(map.GetValue(x, y) - gDelta));
    form->CommitHeightMap();
    form->GetUndoList().Clear();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ++k;
    state.ResumeTiming();
  }
  const double n = double(std::max<int64_t>(k, 1));
  state.counters["loop_ms"] = 1e3 * loop / n;
  state.counters["plain_ms"] = 1e3 * plain / n;
  state.counters["loop_ratio"] = loop / plain;
  state.counters["end_ms"] = 1e3 * end / n;
  state.counters["memcpy_ms"] = 1e3 * copying / n;
  state.counters["end_ratio"] = end / copying;
}
BENCHMARK(BM_PluginRunEverySample)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

}  // namespace
