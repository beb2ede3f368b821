// "Create texture" (F12) through the build progress window on a 2049 x 2049 project (four
// texture layers, lighting, soft shadows, output 2048 x 2048) with the preview shown, beside the
// model's own build of the same layers in the same run: the window's reports, preview repaints and
// Stop checks should cost little. Each iteration times both; the counters give the seconds of each
// and their ratio.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "shell/project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"
#include "texture/TextureLayer.h"
#include "texture/ui/CreateTextureProgressForm.h"

namespace {

constexpr int32_t MapSize = 2049;
constexpr int32_t OutputIndex = 6;  // 2048 x 2048
constexpr int32_t OutputSize = 2048;

// One application for the whole program, whichever benchmark made it first.
QApplication& Application() {
  if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
  static int argc = 1;
  static char name[] = "bench_texture_progress";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(argc, argv);
  return app;
}

std::unique_ptr<TBitmap32> Picture(uint32_t seed) {
  auto p = std::make_unique<TBitmap32>();
  p->SetSize(256, 256);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x)
      p->SetPixelWord(x, y, 0xFF000000u | ((uint32_t(x * 7 + y * 13) * seed * 2654435761u) >> 8));
  return p;
}

// Rolling hills with a ridge, four texture layers, lit with soft shadows.
struct TProject {
  TProject() {
    for (int32_t y = 0; y < MapSize; ++y)
      for (int32_t x = 0; x < MapSize; ++x)
        Map.SetValue(x, y,
                     int16_t(4000 + 3000 * std::sin(x * 0.004) * std::cos(y * 0.003) +
                             2000 * std::sin((x + y) * 0.011) + 3000 * std::exp(-std::pow((x - y) * 0.002, 2))));
    Map.FillBorder();
    Map.RecalcMinMax();
    auto* layer = new THeightMapLayer;
    layer->Name = "Main Heightmap";
    layer->SetMask(Map);
    struct Rule {
      float altMin, altMax, slopeMin, slopeMax;
      int8_t curve;
    } rules[4] = {{0, 0.45f, 0, 90, bcCurveDown}, {0.3f, 0.8f, 0, 30, bcHump}, {0.6f, 1, 0, 90, bcGradientUp},
                  {0, 1, 20, 90, bcLineHump}};
    for (int i = 0; i < 4; ++i) {
      auto* t = new TTextureLayer;
      t->Name = "Layer";
      t->AltitudeMin = rules[i].altMin, t->AltitudeMax = rules[i].altMax;
      t->SlopeMin = rules[i].slopeMin, t->SlopeMax = rules[i].slopeMax;
      t->AltitudeCurve = rules[i].curve, t->AltitudeParam = 0.5f;
      t->SetTexture(*Picture(uint32_t(i + 3)));
      layer->TextureLayers.AddSorted(t);
    }
    layer->Lighting = layer->Shadows = layer->SoftShadows = true;
    layer->SoftLevel = 2;
    layer->LightDirection = TVector3d(0.6f, 0.5f, 0.3f);
    Record.Layers.Add(layer);
    Record.HeightMap = &Map;
    Record.Texture = &Texture;
    Record.TextureSizeIndex = OutputIndex;
  }
  THeightMapEditorSettings Record;
  TTerrainHeightMap Map{MapSize, MapSize};
  TBitmap32 Texture;
};

// The model alone: each layer's texture, the light pass, the combine.
void ModelBuild(const THeightMapLayerList& layers, TDibBitmap& out) {
  THeightMapLayerList copy;
  copy.Assign(layers);
  THeightMapLayer& base = *copy.GetLayer(0);
  TBitmap32 texture, light, shadow;
  texture.SetSize(OutputSize, OutputSize);
  light.SetSize(OutputSize, OutputSize);
  shadow.SetSize(OutputSize, OutputSize);
  for (int32_t i = 0; i < copy.Count(); ++i) copy.GetLayer(i)->GenerateTexture(texture);
  base.GenerateLightMap(light, shadow);
  out.SetSize(OutputSize, OutputSize);
  copy.CombineTextures(out, &light, &shadow);
}

double Seconds(const std::chrono::steady_clock::time_point& from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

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
