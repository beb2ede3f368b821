// "Create texture" (F12) through the build progress window on a 2049 x 2049 project (four
// texture layers, lighting, soft shadows, output 2048 x 2048) with the preview shown, beside the
// model's own build of the same layers in the same run: the window's reports, preview repaints and
// Stop checks should cost little. Each iteration times both; the counters give the seconds of each
// and their ratio.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/texture/TextureBenchProject.h"
#include "texture/ui/CreateTextureProgressForm.h"

namespace {

using namespace texture_bench;

void BM_ProgressWindowBuildBesideModelBuild(benchmark::State& state) {
  // The window's settings (preview shown) go to a file of the run's own.
  const std::string settings = (std::filesystem::temp_directory_path() / "lw_bench_progress.ini").string();
  std::filesystem::remove(settings);
  setenv("LANDWEAVER_SETTINGS", settings.c_str(), 1);
  Application();
  TProject project;
  TDibBitmap model;
  double modelSeconds = 0, windowSeconds = 0;
  int64_t calls = 0;
  bool windowFirst = false;
  bool complete = true;
  for (auto _ : state) {
    auto runModel = [&] {
      const auto start = std::chrono::steady_clock::now();
      ModelBuild(project.Record.Layers, model);
      modelSeconds += Seconds(start);
    };
    auto runWindow = [&] {
      // As F12 does: every layer out of date, the window shown, its build on the timer's tick.
      const auto start = std::chrono::steady_clock::now();
      TCreateTextureProgressForm window(nullptr, OutputIndex, &project.Record.Layers);
      window.show();
      window.Timer1Timer();
      windowSeconds += Seconds(start);
      calls += window.CallbackCount();
      complete = complete && window.Finished() && !window.Stopped();
      benchmark::DoNotOptimize(window.GetPreviewBitmap().ScanLine(0));
    };
    if (windowFirst) {
      runWindow();
      runModel();
    } else {
      runModel();
      runWindow();
    }
    windowFirst = !windowFirst;
  }
  if (!complete) state.SkipWithError("the window's build did not complete");
  const double n = double(state.iterations());
  state.counters["model_s"] = modelSeconds / n;
  state.counters["window_s"] = windowSeconds / n;
  state.counters["ratio"] = windowSeconds / modelSeconds;
  state.counters["reports"] = double(calls) / n;
  state.SetItemsProcessed(state.iterations() * int64_t(OutputSize) * OutputSize);
  std::filesystem::remove(settings);
}
BENCHMARK(BM_ProgressWindowBuildBesideModelBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace
