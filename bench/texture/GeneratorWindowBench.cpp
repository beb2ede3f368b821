// The texture generator window's Generate on a 2049 x 2049 project (four texture layers, lighting,
// soft shadows, output 2048 x 2048) with "Show Progress" on, beside the model's own build of the
// same layers in the same run: the window's reports, repaints and Stop checks between bands of
// rows should cost little. Each iteration times both; the counters give the seconds of each and
// their ratio.
#include <benchmark/benchmark.h>

#include <QCheckBox>

#include "bench/texture/TextureBenchProject.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"

namespace {

using namespace texture_bench;

void BM_WindowGenerateBesideModelBuild(benchmark::State& state) {
  Application();
  TProject project;
  TTerrainTextureGeneratorForm window(nullptr);
  window.ShowProgressCheck->setChecked(state.range(0) != 0);
  window.show();
  QApplication::processEvents();
  TDibBitmap model;
  double modelSeconds = 0, windowSeconds = 0;
  int paints = 0, layerPaints = 0;
  double reportSeconds = 0;
  bool windowFirst = false;
  for (auto _ : state) {
    // The two builds take turns going first, so that a drift in the machine's load falls on both.
    auto runModel = [&] {
      const auto start = std::chrono::steady_clock::now();
      ModelBuild(project.Record.Layers, model);
      modelSeconds += Seconds(start);
    };
    auto runWindow = [&] {
      // Every use starts with every layer out of date and no light maps.
      window.LoadEditorSettings(&project.Record);
      const int before = window.OverallImage->Paints(), layerBefore = window.LayerImage->Paints();
      const double reportsBefore = window.ReportSeconds;
      const auto start = std::chrono::steady_clock::now();
      window.OverallTextureGenerateClick();
      reportSeconds += window.ReportSeconds - reportsBefore;
      windowSeconds += Seconds(start);
      paints += window.OverallImage->Paints() - before;
      layerPaints += window.LayerImage->Paints() - layerBefore;
    };
    if (windowFirst) {
      runWindow();
      runModel();
    } else {
      runModel();
      runWindow();
    }
    windowFirst = !windowFirst;
    benchmark::DoNotOptimize(window.OverallImage->Picture().ScanLine(0));
  }
  const double n = double(state.iterations());
  state.counters["model_s"] = modelSeconds / n;
  state.counters["window_s"] = windowSeconds / n;
  state.counters["reports_s"] = reportSeconds / n;
  state.counters["ratio"] = windowSeconds / modelSeconds;
  state.counters["overall_paints"] = double(paints) / n;
  state.counters["layer_paints"] = double(layerPaints) / n;
  state.SetItemsProcessed(state.iterations() * int64_t(OutputSize) * OutputSize);
}
// Argument: "Show Progress" on (1) or off (0).
BENCHMARK(BM_WindowGenerateBesideModelBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace
