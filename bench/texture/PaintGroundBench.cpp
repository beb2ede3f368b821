// Taking back a small stroke (56 x 56 pixels) made before a build: its area laid again as the
// build made it, from the ground the build kept, the light and shadow it laid and the painting, on a
// 512 and a 4096 texture. The work follows the area, so both cost about the same; beside it, in the
// same run, the whole texture combined and lit again from the layers' textures and the same maps
// (what the step cost when it rebuilt the whole texture, less the light maps' own making), with
// the ratio of the two as "ratio".
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/AreaRect.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/DibBitmap.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"
#include "texture/PaintGround.h"
#include "texture/TextureLayer.h"

namespace {

std::unique_ptr<TBitmap32> Grey(int32_t size, uint32_t (*colour)(int32_t, int32_t)) {
  auto picture = std::make_unique<TBitmap32>();
  picture->SetSize(size, size);
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) picture->SetPixelWord(x, y, colour(x, y));
  return picture;
}

void BM_StrokeAreaLaidAgainAfterABuild(benchmark::State& state) {
  const int32_t size = int32_t(state.range(0));
  THeightMapLayerList layers;
  THeightMapLayer* main = layers.Add(new THeightMapLayer);
  main->TextureLayers.Add(new TTextureLayer);
  main->CombineMode = cmReplace;
  main->Texture = Grey(size, [](int32_t x, int32_t y) { return MakeColour(x * 7 & 255, y * 5 & 255, (x ^ y) & 255); });
  main->Lighting = true;
  main->Shadows = true;
  const auto light = Grey(size, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t((x + y) & 255) * 0x010101u; });
  const auto shadow = Grey(size, [](int32_t x, int32_t) { return 0xFF000000u | uint32_t(x * 3 & 255) * 0x010101u; });
  TBitmap32* paint = main->GetOrCreatePaintBitmap(size, size);
  const TAreaRect area(size / 2 - 28, size / 2 - 28, size / 2 + 28, size / 2 + 28);
  for (int32_t y = area.Top; y < area.Bottom; ++y)
    for (int32_t x = area.Left; x < area.Right; ++x) paint->SetPixelWord(x, y, 0xC01020E0u);

  TPaintGround ground;
  layers.MakePaintGround(TDibBitmap(size, size), light.get(), shadow.get(), ground);
  TBitmap32 texture;
  texture.SetSize(size, size);
  const auto loop = std::chrono::steady_clock::now();
  for (auto _ : state) {
    ground.PaintArea(texture, area, layers);
    benchmark::DoNotOptimize(texture.Pixels());
  }
  const double stepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - loop).count() /
                             double(std::max<int64_t>(state.iterations(), 1));

  // The reference, timed in the same run: the whole texture combined and lit again.
  TDibBitmap whole(size, size);
  const auto start = std::chrono::steady_clock::now();
  layers.CombineTextures(whole, light.get(), shadow.get());
  const double wholeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["whole_ms"] = wholeSeconds * 1000;
  state.counters["ratio"] = stepSeconds > 0 ? wholeSeconds / stepSeconds : 0;
  state.SetItemsProcessed(state.iterations() * int64_t(area.Width()) * area.Height());
}
BENCHMARK(BM_StrokeAreaLaidAgainAfterABuild)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A field of /proc/self/status, in bytes.
int64_t StatusBytes(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  int64_t kb = 0;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0) kb = std::atoll(line + n);
  std::fclose(f);
  return kb * 1024;
}

// The peak resident size (VmHWM) starts again from the current one.
void ResetPeak() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// The memory the build's last steps (the light maps and the combine, the layers' own textures
// made) add at their peak on a 4096 texture, the ground under the painting kept as the build
// keeps it: without painting on the main layer (0) and with it (1). With painting the build may
// hold at most one texture-sized buffer more. "peak_MB" is the rise of VmHWM over the resident
// size before the build; "texture_MB" one 4096 x 4096 texture of four bytes a pixel.
void BM_BuildPeakWithAndWithoutPainting(benchmark::State& state) {
  constexpr int32_t size = 4096;
  THeightMapLayerList layers;
  THeightMapLayer* main = layers.Add(new THeightMapLayer);
  main->TextureLayers.Add(new TTextureLayer);
  main->CombineMode = cmReplace;
  main->Texture = Grey(size, [](int32_t x, int32_t y) { return MakeColour(x * 7 & 255, y * 5 & 255, (x ^ y) & 255); });
  TTileHeightMap mask(257, 257);
  for (int32_t y = 0; y < 257; ++y)
    for (int32_t x = 0; x < 257; ++x) mask.SetValue(x, y, (x * 37 + y * 11) % 2000);
  main->SetMask(mask);
  main->Lighting = true;
  if (state.range(0) != 0) {
    TBitmap32* paint = main->GetOrCreatePaintBitmap(size, size);
    for (int32_t y = size / 4; y < size / 2; ++y)
      for (int32_t x = size / 4; x < size / 2; ++x) paint->SetPixelWord(x, y, 0xC01020E0u);
  }
  int64_t peak = 0;
  for (auto _ : state) {
    TDibBitmap output(size, size);
    TPaintGround ground;
    malloc_trim(0);
    const int64_t before = StatusBytes("VmRSS:");
    ResetPeak();
    layers.LightAndCombine(output, nullptr, THeightMapLayer::NoPreview, &ground);
    peak = StatusBytes("VmHWM:") - before;
    benchmark::DoNotOptimize(output.ScanLine(0));
  }
  constexpr double MiB = 1024.0 * 1024.0;
  state.counters["peak_MB"] = double(peak) / MiB;
  state.counters["texture_MB"] = double(size) * size * 4 / MiB;
}
BENCHMARK(BM_BuildPeakWithAndWithoutPainting)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
