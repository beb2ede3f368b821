// The texture generator window's Generate on a 2049 x 2049 project (four texture layers, lighting,
// soft shadows, output 2048 x 2048) with "Show Progress" on, beside the model's own build of the
// same layers in the same run: the window's reports, repaints and Stop checks between bands of
// rows should cost little. Each iteration times both; the counters give the seconds of each and
// their ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "shell/project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"
#include "texture/TextureLayer.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"

namespace {

constexpr int32_t MapSize = 2049;
constexpr int32_t OutputIndex = 6;  // 2048 x 2048
constexpr int32_t OutputSize = 2048;

QApplication& Application() {
  static int argc = 1;
  static char name[] = "bench_texture";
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
