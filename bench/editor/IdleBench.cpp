// The idle main window: the share of a core the process uses over five seconds in which nothing
// happens but the selection outline's marching ants (the whole map selected), beside the same
// window with nothing selected. The ants change a few pixels each tick; the window's other
// controls and its 3D view must not be drawn again for them.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QCoreApplication>
#include <sys/resource.h>

#include <memory>

#include "EditorBench.h"
#include "shell/editor/HeightMapEditorForm.h"

namespace {

// User and system time of the whole process (every thread, the GL driver's included).
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Percent of one core used while the event loop runs for `seconds` with nothing to do.
double IdlePercent(double seconds) {
  const double cpu = ProcessCpuSeconds();
  const auto start = TBenchClock::now();
  WaitUntil([] { return false; }, int(seconds * 1000));
  return 100.0 * (ProcessCpuSeconds() - cpu) / SecondsSince(start);
}

void BM_IdleWithSelection(benchmark::State& state) {
  auto form = std::make_unique<THeightMapEditorForm>();
  form->resize(1280, 900);
  form->show();
  if (!WaitUntil([&] { return form->FramesPainted() > 1; })) {
    state.SkipWithError("no frame");
    return;
  }
  double selected = 0, none = 0, frames = 0;
  for (auto _ : state) {
    form->Action("SelectAllAction")->trigger();
    WaitUntil([] { return false; }, 1000);  // the outline built and shown
    const int32_t before = form->FramesPainted();
    selected = IdlePercent(5);
    frames = form->FramesPainted() - before;
    form->Action("SelectClearAction")->trigger();
    WaitUntil([] { return false; }, 1000);
    none = IdlePercent(5);
  }
  state.counters["cpu_percent_selection"] = selected;
  state.counters["cpu_percent_nothing_selected"] = none;
  // 3D frames drawn while the ants ran: none are needed.
  state.counters["frames_3d_with_selection"] = frames;
  // Near nothing: at most two percent of a core above the window with nothing selected.
  state.counters["target_percent_above"] = 2;
  form.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_IdleWithSelection)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
