// Layers and the edit window on the 4097 x 4097 project, each beside a memcpy of the map's cells
// in the same iteration:
//   - a layer switch (main layer to a mask layer of the same size) and its undo, through the
//     window's own undo step, and the switch's document work alone (the live map written back into
//     the old layer, the new layer's map copied into the live map, the shadow copy committed);
//   - entering and leaving windowed editing with the Windowed button (256 x 256 window);
//   - moving the 256 x 256 window, as the overview tool's drag ends in a window step.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QComboBox>
#include <QToolButton>

#include <cstring>
#include <memory>
#include <vector>

#include "EditorBench.h"
#include "foundation/UndoList.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "tools/undo/LayerUndo.h"
#include "tools/undo/WindowUndo.h"

namespace {

struct TTimes {
  std::vector<double> Values;
  void Add(double v) { Values.push_back(v); }
  double Mean() const {
    double sum = 0;
    for (double v : Values) sum += v;
    return Values.empty() ? 0.0 : sum / double(Values.size());
  }
};

// The memcpy of the map's cells, timed.
struct TReference {
  std::vector<uint8_t> Copy;
  double Run(const TTileHeightMap& map) {
    const size_t bytes = size_t(map.ByteCount());
    if (Copy.size() != bytes) Copy.assign(bytes, 1);
    const auto t0 = TBenchClock::now();
    std::memcpy(Copy.data(), map.Data(), bytes);
    benchmark::DoNotOptimize(Copy.data());
    return SecondsSince(t0);
  }
};

struct TLayerWindow {
  std::unique_ptr<THeightMapEditorForm> Form;

  bool Open(benchmark::State& state) {
    Form = std::make_unique<THeightMapEditorForm>();
    Form->show();
    if (!WaitUntil([&] { return Form->FramesPainted() > 0; })) return Fail(state, "no first frame");
    if (!Form->LoadProject(ProjectPath())) return Fail(state, "window load failed");
    Settle();
    return true;
  }
  bool Fail(benchmark::State& state, const char* why) {
    state.SkipWithError(why);
    return false;
  }
  void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  THeightMapLayer* Layer(int i) { return Form->GetProjectSettings().Layers.GetLayer(i); }
};

// --- the layer switch ----------------------------------------------------------------------------

void BM_LayerSwitch(benchmark::State& state) {
  TLayerWindow w;
  if (!w.Open(state)) return;
  // A second layer of the same size; the main layer current again.
  w.Form->AddMaskLayerCopy(w.Layer(0));
  w.Form->SwitchToHeightMapLayer(w.Layer(0));
  w.Form->GetUndoList().Clear();
  w.Settle();
  TReference reference;
  TTimes sw, undo, copy;
  for (auto _ : state) {
    auto step = std::make_unique<TChangeToHeightMapLayerUndo>(w.Form.get(), w.Layer(1));
    auto t0 = TBenchClock::now();
    step->Redo();
    const double tSwitch = SecondsSince(t0);
    state.PauseTiming();
    w.Settle();
    state.ResumeTiming();
    t0 = TBenchClock::now();
    step->Undo();
    const double tUndo = SecondsSince(t0);
    const double tCopy = reference.Run(*w.Form->GetHeightMap());
    sw.Add(tSwitch);
    undo.Add(tUndo);
    copy.Add(tCopy);
    state.SetIterationTime(tSwitch + tUndo);
    state.PauseTiming();
    w.Settle();
    state.ResumeTiming();
  }
  state.counters["switch_ms"] = 1e3 * sw.Mean();
  state.counters["undo_ms"] = 1e3 * undo.Mean();
  state.counters["memcpy_ms"] = 1e3 * copy.Mean();
  state.counters["switch_ratio"] = sw.Mean() / copy.Mean();
  state.counters["undo_ratio"] = undo.Mean() / copy.Mean();
}
BENCHMARK(BM_LayerSwitch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

// The document's part of a switch, on the window's own map and layers: the live map's extremes
// and its write-back into the old layer, the new layer's map copied into the live map, and the
// shadow copy committed.
void BM_LayerSwitchDocumentWork(benchmark::State& state) {
  TLayerWindow w;
  if (!w.Open(state)) return;
  w.Form->AddMaskLayerCopy(w.Layer(0));
  w.Form->SwitchToHeightMapLayer(w.Layer(0));
  TTerrainHeightMap& live = *w.Form->GetHeightMap();
  TTerrainHeightMap& shadow = *w.Form->GetShadowHeightMap();
  TReference reference;
  TTimes work, copy;
  int k = 0;
  for (auto _ : state) {
    THeightMapLayer* from = w.Layer(k & 1);
    THeightMapLayer* to = w.Layer(1 - (k & 1));
    auto t0 = TBenchClock::now();
    live.RecalcMinMax();
    from->SetMask(live);
    live.TTileHeightMap::Assign(*to->Mask);
    shadow.Assign(live);
    const double tWork = SecondsSince(t0);
    const double tCopy = reference.Run(live);
    work.Add(tWork);
    copy.Add(tCopy);
    state.SetIterationTime(tWork);
    ++k;
  }
  state.counters["work_ms"] = 1e3 * work.Mean();
  state.counters["memcpy_ms"] = 1e3 * copy.Mean();
  state.counters["ratio"] = work.Mean() / copy.Mean();
}
BENCHMARK(BM_LayerSwitchDocumentWork)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

// --- windowed editing ----------------------------------------------------------------------------

// The Windowed button, with "256x256" chosen in the window size box.
QToolButton* WindowModeButton(THeightMapEditorForm& form) {
  if (auto* size = form.findChild<QComboBox*>("WindowSize")) {
    size->setCurrentIndex(3);
    emit size->activated(3);
  }
  return form.findChild<QToolButton*>("WindowMode");
}

void BM_WindowEnterLeave(benchmark::State& state) {
  TLayerWindow w;
  if (!w.Open(state)) return;
  QToolButton* button = WindowModeButton(*w.Form);
  if (!button) return (void)w.Fail(state, "no Windowed button");
  TReference reference;
  TTimes enter, leave, copy;
  for (auto _ : state) {
    auto t0 = TBenchClock::now();
    button->click();
    const double tEnter = SecondsSince(t0);
    if (!w.Form->IsWindowed()) return (void)w.Fail(state, "windowed editing did not start");
    state.PauseTiming();
    w.Settle();
    state.ResumeTiming();
    t0 = TBenchClock::now();
    button->click();
    const double tLeave = SecondsSince(t0);
    const double tCopy = reference.Run(*w.Form->GetHeightMap());
    enter.Add(tEnter);
    leave.Add(tLeave);
    copy.Add(tCopy);
    state.SetIterationTime(tEnter + tLeave);
    state.PauseTiming();
    w.Settle();
    w.Form->GetUndoList().Clear();
    state.ResumeTiming();
  }
  state.counters["enter_ms"] = 1e3 * enter.Mean();
  state.counters["leave_ms"] = 1e3 * leave.Mean();
  state.counters["memcpy_ms"] = 1e3 * copy.Mean();
  state.counters["enter_ratio"] = enter.Mean() / copy.Mean();
  state.counters["leave_ratio"] = leave.Mean() / copy.Mean();
}
BENCHMARK(BM_WindowEnterLeave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

// The window moved back and forth by 256 cells, one window step each, beside a memcpy of the
// layer's map (the whole map, which a move must not copy).
void BM_WindowMove(benchmark::State& state) {
  TLayerWindow w;
  if (!w.Open(state)) return;
  QToolButton* button = WindowModeButton(*w.Form);
  if (!button) return (void)w.Fail(state, "no Windowed button");
  button->click();
  if (!w.Form->IsWindowed() || w.Form->GetEditWindowRect().Width() != 256)
    return (void)w.Fail(state, "no 256 x 256 window");
  w.Settle();
  const TTileHeightMap& layerMap = *w.Layer(0)->Mask;
  TReference reference;
  TTimes move, redo, copy;
  int k = 0;
  for (auto _ : state) {
    const TAreaRect from = w.Form->GetEditWindowRect();
    const int32_t x = (k & 1) ? 1024 : 1280;
    const TAreaRect to(x, 1024, x + 256, 1280);
    auto step = std::make_unique<TChangeWindowUndo>(w.Form.get(), from, true, to, true);
    auto t0 = TBenchClock::now();
    step->Redo();
    const double tRedo = SecondsSince(t0);
    w.Form->PushUndo(step.release());
    const double tMove = SecondsSince(t0);
    const double tCopy = reference.Run(layerMap);
    redo.Add(tRedo);
    move.Add(tMove);
    copy.Add(tCopy);
    state.SetIterationTime(tMove);
    state.PauseTiming();
    w.Settle();
    if (w.Form->GetUndoList().UndoCount() > 20) w.Form->GetUndoList().Clear();
    state.ResumeTiming();
    ++k;
  }
  state.counters["move_ms"] = 1e3 * move.Mean();
  state.counters["redo_ms"] = 1e3 * redo.Mean();
  state.counters["memcpy_ms"] = 1e3 * copy.Mean();
  state.counters["ratio"] = move.Mean() / copy.Mean();
}
BENCHMARK(BM_WindowMove)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(16);

// The document's part of a move, on the window's own maps: the window written back into the
// layer with its extremes, the new window cut out of the layer, the shadow copy committed. The
// rest of a move is the picture of the new window: its 3D mesh and its 2D view, both the window's
// size.
void BM_WindowMoveDocumentWork(benchmark::State& state) {
  TLayerWindow w;
  if (!w.Open(state)) return;
  TTileHeightMap& layerMap = *w.Layer(0)->Mask;
  TTerrainHeightMap live, shadow;
  live.SetSize(256, 256);
  layerMap.GetSubMap(live, 1024, 1024);
  TReference reference;
  TTimes work, copy;
  int k = 0;
  for (auto _ : state) {
    const int32_t from = (k & 1) ? 1280 : 1024, to = (k & 1) ? 1024 : 1280;
    auto t0 = TBenchClock::now();
    layerMap.PutSubMap(live, from, 1024);
    live.RecalcMinMax();
    layerMap.GetSubMap(live, to, 1024);
    shadow.Assign(live);
    const double tWork = SecondsSince(t0);
    const double tCopy = reference.Run(layerMap);
    work.Add(tWork);
    copy.Add(tCopy);
    state.SetIterationTime(tWork);
    ++k;
  }
  state.counters["work_ms"] = 1e3 * work.Mean();
  state.counters["memcpy_ms"] = 1e3 * copy.Mean();
  state.counters["ratio"] = work.Mean() / copy.Mean();
}
BENCHMARK(BM_WindowMoveDocumentWork)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(16);

}  // namespace
