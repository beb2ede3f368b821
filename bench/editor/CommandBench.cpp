// Long whole-map commands on the 4097 x 4097 project in the shown main window, driven through
// their actions with the dialogs answered by script: Resize to 6000 x 6000 (bilinear) and back
// by Undo. Each case reports the command's whole time and the longest stretch in which the
// program handled no events (a timer asks every 10 ms; a stretch without its tick is a frozen
// window), beside the command's time, and the time until the next 3D frame. Also the Mask
// Editor's opening on that map, and Erosion (with and without Smooth) with the longest gap between
// its progress steps.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>
#include <memory>

#include "EditorBench.h"
#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "foundation/UndoList.h"
#include "platform/Dialogs.h"
#include "shell/HeightmapResizeForm.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "project/HeightMapEditorSettings.h"
#include "viewers/BitmapViewer.h"
#include "tools/ErosionForm.h"
#include "tools/MaskGeneratorForm.h"

namespace {

// The longest time between two ticks of a 10 ms timer while it runs.
class TFreezeMeter {
public:
  TFreezeMeter() {
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      const auto now = TBenchClock::now();
      FLongest = std::max(FLongest, std::chrono::duration<double>(now - FLast).count());
      FLast = now;
    });
  }
  void Start() {
    FLongest = 0;
    FLast = TBenchClock::now();
    FTimer.start();
  }
  // The stretch since the last tick counts too.
  double Stop() {
    FLongest = std::max(FLongest, SecondsSince(FLast));
    FTimer.stop();
    return FLongest;
  }

private:
  QTimer FTimer;
  TBenchClock::time_point FLast;
  double FLongest = 0;
};

std::unique_ptr<THeightMapEditorForm> OpenProject(benchmark::State& state) {
  auto form = std::make_unique<THeightMapEditorForm>();
  form->show();
  if (!WaitUntil([&] { return form->FramesPainted() > 0; })) state.SkipWithError("no first frame");
  if (!form->LoadProject(ProjectPath())) state.SkipWithError("window load failed");
  const int32_t frames = form->FramesPainted();
  WaitUntil([&] { return form->FramesPainted() > frames; });
  return form;
}

// One run of a long command through its action: its time, the longest stretch without handled
// events (the longest gap between steps of its progress window) and the wait for the next frame;
// `failure` names what the command did not do (null when it did); then Undo, timed.
struct TCommandRun {
  double Command = 0, Freeze = 0, Frame = 0, Undo = 0;
};

TCommandRun RunAndUndo(benchmark::State& state, THeightMapEditorForm& form, const char* action,
                       const std::function<const char*()>& failure) {
  TFreezeMeter meter;
  TCommandRun run;
  const int32_t frames = form.FramesPainted();
  meter.Start();
  auto t0 = TBenchClock::now();
  form.Action(action)->trigger();
  run.Command = SecondsSince(t0);
  run.Freeze = meter.Stop();
  auto t1 = TBenchClock::now();
  WaitUntil([&] { return form.FramesPainted() > frames; });
  run.Frame = SecondsSince(t1);
  state.SetIterationTime(run.Command);
  if (const char* what = failure()) state.SkipWithError(what);
  auto t2 = TBenchClock::now();
  form.Action("UndoAction")->trigger();
  run.Undo = SecondsSince(t2);
  QCoreApplication::processEvents();
  return run;
}

void BM_ResizeCommand(benchmark::State& state) {
  ProjectFixture();
  auto form = OpenProject(state);
  double command = 0, frozen = 0, frame = 0, undo = 0;
  for (auto _ : state) {
    TScopedScriptedDialogs dialogs;
    dialogs.ModalAnswers.push_back([](QObject& window) {
      auto& dialog = static_cast<THeightmapResizeForm&>(window);
      dialog.UseCustomSize->click();
      dialog.CustomX->SetValue(6000);
      dialog.CustomY->SetValue(6000);
      dialog.Method->setCurrentIndex(1);
      dialog.OkButtonClick();
      return TModalResult::OK;
    });
    const TCommandRun run = RunAndUndo(state, *form, "ResizeAction", [&]() -> const char* {
      return form->GetHeightMap()->GetWidth() != 6000 ? "the map was not resized" : nullptr;
    });
    command += run.Command;
    frozen += run.Freeze;
    frame += run.Frame;
    undo += run.Undo;
  }
  const double n = double(state.iterations());
  state.counters["command_s"] = command / n;
  state.counters["longest_freeze_s"] = frozen / n;
  state.counters["then_frame_s"] = frame / n;
  state.counters["undo_s"] = undo / n;
}
BENCHMARK(BM_ResizeCommand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// Erosion (fluvial, new erosion and deposit layers) on the 4097 x 4097 map with the passes and
// Smooth given, and back by Undo: the command's whole time and the longest stretch without
// handled events, which is the longest gap between two steps of its progress window.
void RunErosion(benchmark::State& state, int passes, bool smooth) {
  ProjectFixture();
  auto form = OpenProject(state);
  double command = 0, gap = 0, frame = 0, undo = 0;
  for (auto _ : state) {
    TScopedScriptedDialogs dialogs;
    dialogs.ModalAnswers.push_back([passes, smooth](QObject& window) {
      auto& dialog = static_cast<TErosionForm&>(window);
      dialog.Iterations->SetIntValue(passes);
      dialog.Smooth->setChecked(smooth);
      dialog.OkButtonClick();
      return TModalResult::OK;
    });
    const int32_t layers = form->GetProjectSettings().Layers.Count();
    const TCommandRun run = RunAndUndo(state, *form, "ErosionAction", [&]() -> const char* {
      return form->GetProjectSettings().Layers.Count() != layers + 2 ? "no erosion layers were added" : nullptr;
    });
    command += run.Command;
    gap = std::max(gap, run.Freeze);
    frame += run.Frame;
    undo += run.Undo;
  }
  const double n = double(state.iterations());
  state.counters["command_s"] = command / n;
  state.counters["longest_gap_s"] = gap;
  state.counters["then_frame_s"] = frame / n;
  state.counters["undo_s"] = undo / n;
}

// The dialog's defaults: 4 passes without Smooth.
void BM_ErosionCommand(benchmark::State& state) { RunErosion(state, 4, false); }
BENCHMARK(BM_ErosionCommand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// One pass with Smooth: the deposit and erosion maps are filtered whole after the pass.
void BM_ErosionSmoothCommand(benchmark::State& state) { RunErosion(state, 1, true); }
BENCHMARK(BM_ErosionSmoothCommand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The Mask Editor opened on the 4097 x 4097 map as the new mask layer command opens it (a map of
// zero cells of the layer's size to draw into), until its first paint; beside a plain copy of
// the map's cells measured in the same iteration.
void BM_MaskEditorOpen(benchmark::State& state) {
  const TProjectFixture& fixture = ProjectFixture();
  TTileHeightMap drawn(fixture.Map.GetWidth(), fixture.Map.GetHeight());
  std::vector<uint8_t> copy(size_t(fixture.Map.ByteCount()), 1);
  double open = 0, reference = 0;
  for (auto _ : state) {
    auto t0 = TBenchClock::now();
    {
      TMaskGeneratorForm window(nullptr, 10.0f, nullptr, &drawn, &fixture.Map);
      window.show();
      WaitUntil([&] { return window.GetViewer()->isVisible(); });
      window.GetViewer()->repaint();
      const double t = SecondsSince(t0);
      open += t;
      state.SetIterationTime(t);
    }
    auto t1 = TBenchClock::now();
    std::memcpy(copy.data(), fixture.Map.Data(), copy.size());
    benchmark::DoNotOptimize(copy.data());
    reference += SecondsSince(t1);
  }
  const double n = double(state.iterations());
  state.counters["open_s"] = open / n;
  state.counters["map_copy_s"] = reference / n;
}
BENCHMARK(BM_MaskEditorOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
