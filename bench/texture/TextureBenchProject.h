#pragma once
// What the texture benchmarks build on: one application for the whole program, made-up pictures,
// rolling hills with a ridge, the four lit and soft-shadowed texture layers over them, and the
// model's own build that the windows' builds are measured against.
#include <QApplication>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"
#include "texture/TextureLayer.h"

namespace texture_bench {

constexpr int32_t ProjectMapSize = 2049;
constexpr int32_t OutputIndex = 6;  // 2048 x 2048
constexpr int32_t OutputSize = 2048;

// One application for the whole program, whichever benchmark made it first.
inline QApplication& Application() {
  if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
  static int argc = 1;
  static char name[] = "bench_texture";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(argc, argv);
  return app;
}

inline std::unique_ptr<TBitmap32> Picture(int32_t size, uint32_t seed) {
  auto p = std::make_unique<TBitmap32>();
  p->SetSize(size, size);
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x)
      p->SetPixelWord(x, y, 0xFF000000u | ((uint32_t(x * 7 + y * 13) * seed * 2654435761u) >> 8));
  return p;
}

// Rolling hills with a ridge, heights up to about 12000 units.
inline double HillHeight(int32_t x, int32_t y) {
  return 4000 + 3000 * std::sin(x * 0.004) * std::cos(y * 0.003) + 2000 * std::sin((x + y) * 0.011) +
         3000 * std::exp(-std::pow((x - y) * 0.002, 2));
}

// Four texture layers by altitude and slope, each with a 256 x 256 picture, lit with soft shadows.
inline void AddLitTextureLayers(THeightMapLayer& layer) {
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
    t->SetTexture(*Picture(256, uint32_t(i + 3)));
    layer.TextureLayers.AddSorted(t);
  }
  layer.Lighting = layer.Shadows = layer.SoftShadows = true;
  layer.SoftLevel = 2;
  layer.LightDirection = TVector3d(0.6f, 0.5f, 0.3f);
}

// A 2049 x 2049 project of the hills and the lit layers, texture output 2048 x 2048.
struct TProject {
  TProject() {
    for (int32_t y = 0; y < ProjectMapSize; ++y)
      for (int32_t x = 0; x < ProjectMapSize; ++x) Map.SetValue(x, y, int16_t(HillHeight(x, y)));
    Map.FillBorder();
    Map.RecalcMinMax();
    auto* layer = new THeightMapLayer;
    layer->Name = "Main Heightmap";
    layer->SetMask(Map);
    AddLitTextureLayers(*layer);
    Record.Layers.Add(layer);
    Record.HeightMap = &Map;
    Record.Texture = &Texture;
    Record.TextureSizeIndex = OutputIndex;
  }
  THeightMapEditorSettings Record;
  TTerrainHeightMap Map{ProjectMapSize, ProjectMapSize};
  TBitmap32 Texture;
};

// The model alone: each layer's texture, the light pass, the combine.
inline void ModelBuild(const THeightMapLayerList& layers, TDibBitmap& out) {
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

inline double Seconds(const std::chrono::steady_clock::time_point& from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace texture_bench
