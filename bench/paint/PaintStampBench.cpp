// One paint stamp of radius 64 (a 128 x 128 brush) on a 4096 x 4096 terrain texture, as the paint
// tool makes it: the paint texture tiled under the brush, weighted by the brush's coverage,
// blended into the texture and the hand-paint bitmap, then the upload of only the stamped
// rectangle into the bound GL texture; beside it, in the same run, the plain alpha blend of the
// same pixels into one bitmap (counter "ratio": the stamp's time over the plain blend's).
// And one stamp of a brush 10000 pixels wide on a 2048 x 2048 texture, which must stay under
// 0.2 s: its work follows the brush's part on the texture, not the brush.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOpenGLContext>

#include <GL/gl.h>

#include "engine/OffscreenGLWindow.h"
#include <algorithm>
#include <chrono>
#include <vector>

#include "foundation/AreaRect.h"
#include "foundation/image/Bitmap32.h"
#include "tools/paint/PaintStamp.h"

namespace {

constexpr int32_t kSide = 4096;
constexpr int32_t kBrush = 128;

struct TStampScene {
  TStampScene() : Window(16, 16) {
    Texture.SetSize(kSide, kSide);
    Texture.Fill(0xFF507090u);
    Paint.SetSize(kSide, kSide);
    Paint.Clear();
    Source.SetSize(256, 256);
    for (int32_t y = 0; y < 256; ++y)
      for (int32_t x = 0; x < 256; ++x) Source.SetPixelWord(x, y, 0xFF000000u | uint32_t(x) | uint32_t(y) << 8 | 0x400000u);
    // A soft round brush picture: grey levels falling from white in the middle to black.
    TBitmap32 brush;
    brush.SetSize(kBrush, kBrush);
    for (int32_t y = 0; y < kBrush; ++y)
      for (int32_t x = 0; x < kBrush; ++x) {
        const int32_t dx = x - kBrush / 2, dy = y - kBrush / 2;
        const int32_t d2 = dx * dx + dy * dy;
        const uint32_t g = d2 >= 64 * 64 ? 0 : uint32_t(255 - d2 * 255 / (64 * 64));
        brush.SetPixelWord(x, y, 0xFF000000u | g | g << 8 | g << 16);
      }
    Brush.SetPicture(brush);
    Brush.SetWidth(kBrush);
    if (!Window.MakeCurrent()) return;
    glGenTextures(1, &Name);
    glBindTexture(GL_TEXTURE_2D, Name);
    int32_t w = 0, h = 0;
    Texture.UploadTexture(GL_TEXTURE_2D, 1, GL_RGBA, w, h);
    glFinish();
  }
  ~TStampScene() {
    if (Name) glDeleteTextures(1, &Name);
  }

  // The tool's stamp at a texel, then the partial upload.
  void Stamp(int32_t cx, int32_t cy) {
    const int32_t half = kBrush / 2;
    const TAreaRect r = StampPaint(Texture, &Paint, nullptr, Source, 1.0f, float(cx - half), float(cy - half), Brush,
                                   cx - half, cy - half, 0.5f);
    Texture.SetDirtyRect(r);
    int32_t w = 0, h = 0;
    Texture.UploadTexture(GL_TEXTURE_2D, 1, GL_RGBA, w, h);
    glFinish();
  }

  TOffscreenGLWindow Window;
  TBitmap32 Texture, Paint, Source;
  TBrushCoverage Brush;
  GLuint Name = 0;
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The reference: the same pixels blended by a plain integer alpha loop into one bitmap.
struct TPlainBlend {
  TPlainBlend() {
    Texture.SetSize(kSide, kSide);
    Texture.Fill(0xFF507090u);
    Brush.SetSize(kBrush, kBrush);
    for (int32_t y = 0; y < kBrush; ++y)
      for (int32_t x = 0; x < kBrush; ++x) Brush.SetPixelWord(x, y, 0x80000000u | uint32_t(x) | uint32_t(y) << 8);
  }
  void Blend(int32_t cx, int32_t cy) {
    const int32_t left = cx - kBrush / 2, top = cy - kBrush / 2;
    for (int32_t i = 0; i < kBrush; ++i) {
      const uint8_t* s = Brush.GetRow(i);
      uint8_t* d = Texture.GetPixel(left, top + i);
      for (int32_t j = 0; j < kBrush; ++j, s += 4, d += 4) {
        const uint32_t a = s[3];
        for (int c = 0; c < 3; ++c) d[c] = uint8_t((s[c] * a + d[c] * (255 - a)) / 255);
        d[3] = 255;
      }
    }
    benchmark::ClobberMemory();
  }
  TBitmap32 Texture, Brush;
};

// Each iteration stamps once and blends once at the same place, alternating which goes first;
// the time shown is the stamp's.
void BM_PaintStampWithPartialUpload(benchmark::State& state) {
  TStampScene scene;
  if (!scene.Name) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  TPlainBlend plain;
  double ours = 0, reference = 0;
  int32_t k = 0;
  for (auto _ : state) {
    const int32_t cx = 1000 + (k & 255) * 8, cy = 2000 + (k & 127) * 4;
    const auto t0 = std::chrono::steady_clock::now();
    if (k & 1) plain.Blend(cx, cy); else scene.Stamp(cx, cy);
    const auto t1 = std::chrono::steady_clock::now();
    if (k & 1) scene.Stamp(cx, cy); else plain.Blend(cx, cy);
    const auto t2 = std::chrono::steady_clock::now();
    const double stamp = (k & 1) ? Seconds(t1, t2) : Seconds(t0, t1);
    ours += stamp;
    reference += (k & 1) ? Seconds(t0, t1) : Seconds(t1, t2);
    state.SetIterationTime(stamp);
    ++k;
  }
  state.SetItemsProcessed(state.iterations() * kBrush * kBrush);
  state.counters["stamp_us"] = 1e6 * ours / double(k);
  state.counters["plain_us"] = 1e6 * reference / double(k);
  state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_PaintStampWithPartialUpload)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The reference alone.
void BM_PlainAlphaBlend(benchmark::State& state) {
  TPlainBlend plain;
  int32_t k = 0;
  for (auto _ : state) {
    plain.Blend(1000 + (k & 255) * 8, 2000 + (k & 127) * 4);
    ++k;
  }
  state.SetItemsProcessed(state.iterations() * kBrush * kBrush);
}
BENCHMARK(BM_PlainAlphaBlend)->Unit(benchmark::kMicrosecond);

// A brush 10000 pixels wide (a soft round of 64 x 64 pixels resampled to it) stamped once on a
// 2048 x 2048 texture and its hand-paint bitmap, centred on the texture, with the brush made
// anew for every stamp as at the first press of a stroke. Counter "limit_s": the 0.2 s a stamp
// may take; "ratio" is the stamp's time over it.
void BM_WideBrushStamp(benchmark::State& state) {
  constexpr int32_t side = 2048, width = 10000;
  TBitmap32 texture, paint, source, picture;
  texture.SetSize(side, side);
  texture.Fill(0xFF507090u);
  paint.SetSize(side, side);
  paint.Clear();
  source.SetSize(128, 128);
  for (int32_t y = 0; y < 128; ++y)
    for (int32_t x = 0; x < 128; ++x) source.SetPixelWord(x, y, 0xFF000000u | uint32_t(x * 2) | uint32_t(y * 2) << 8);
  picture.SetSize(64, 64);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const float dx = (x - 31.5f) / 32, dy = (y - 31.5f) / 32;
      const float d = std::min(1.0f, dx * dx + dy * dy);
      const uint32_t g = uint32_t((1 - d) * 255);
      picture.SetPixelWord(x, y, 0xFF000000u | g | g << 8 | g << 16);
    }
  double total = 0;
  int64_t n = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    TBrushCoverage brush;
    brush.SetPicture(picture);
    brush.SetWidth(width);
    const int32_t left = side / 2 - width / 2;
    StampPaint(texture, &paint, nullptr, source, 1.0f, float(left), float(left), brush, left, left, 0.5f);
    benchmark::ClobberMemory();
    const double s = Seconds(t0, std::chrono::steady_clock::now());
    state.SetIterationTime(s);
    total += s;
    ++n;
  }
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
  state.counters["limit_s"] = 0.2;
  state.counters["ratio"] = n > 0 ? total / double(n) / 0.2 : 0;
}
BENCHMARK(BM_WideBrushStamp)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
