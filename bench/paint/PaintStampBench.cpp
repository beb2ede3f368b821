// One paint stamp of radius 64 (a 128 x 128 brush) on a 4096 x 4096 terrain texture, as the paint
// tool makes it: the paint texture tiled under the brush, the brush's coverage taken over, the
// blend into the texture and the hand-paint bitmap, then the upload of only the stamped rectangle
// into the bound GL texture; beside it the plain alpha blend of the same pixels into one bitmap.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOpenGLContext>

#include <GL/gl.h>

#include "engine/OffscreenGLWindow.h"
#include "foundation/AreaRect.h"
#include "foundation/image/Bitmap32.h"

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
    Brush.SetSize(kBrush, kBrush);
    for (int32_t y = 0; y < kBrush; ++y)
      for (int32_t x = 0; x < kBrush; ++x) {
        const int32_t dx = x - kBrush / 2, dy = y - kBrush / 2;
        const int32_t d2 = dx * dx + dy * dy;
        const uint8_t a = d2 >= 64 * 64 ? 0 : uint8_t(255 - d2 * 255 / (64 * 64));
        Brush.GetPixel(x, y)[3] = a;
      }
    Tile.SetSize(kBrush, kBrush);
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
    Source.TileInto(Tile, 1.0f, float(cx - half), float(cy - half));
    Brush.CopyAlphaTo(Tile);
    Texture.BlendBrush(Tile, &Paint, nullptr, cx, cy, 0.5f);
    Texture.SetDirtyRect(TAreaRect(cx - half, cy - half, cx + kBrush - half, cy + kBrush - half));
    int32_t w = 0, h = 0;
    Texture.UploadTexture(GL_TEXTURE_2D, 1, GL_RGBA, w, h);
    glFinish();
  }

  TOffscreenGLWindow Window;
  TBitmap32 Texture, Paint, Source, Brush, Tile;
  GLuint Name = 0;
};

void BM_PaintStampWithPartialUpload(benchmark::State& state) {
  TStampScene scene;
  if (!scene.Name) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  int32_t k = 0;
  for (auto _ : state) {
    scene.Stamp(1000 + (k & 255) * 8, 2000 + (k & 127) * 4);
    ++k;
  }
  state.SetItemsProcessed(state.iterations() * kBrush * kBrush);
}
BENCHMARK(BM_PaintStampWithPartialUpload)->Unit(benchmark::kMicrosecond);

// The reference: the same pixels blended by a plain integer alpha loop into one bitmap.
void BM_PlainAlphaBlend(benchmark::State& state) {
  TBitmap32 texture, brush;
  texture.SetSize(kSide, kSide);
  texture.Fill(0xFF507090u);
  brush.SetSize(kBrush, kBrush);
  for (int32_t y = 0; y < kBrush; ++y)
    for (int32_t x = 0; x < kBrush; ++x) brush.SetPixelWord(x, y, 0x80000000u | uint32_t(x) | uint32_t(y) << 8);
  int32_t k = 0;
  for (auto _ : state) {
    const int32_t left = 1000 + (k & 255) * 8 - kBrush / 2, top = 2000 + (k & 127) * 4 - kBrush / 2;
    for (int32_t i = 0; i < kBrush; ++i) {
      const uint8_t* s = brush.GetRow(i);
      uint8_t* d = texture.GetPixel(left, top + i);
      for (int32_t j = 0; j < kBrush; ++j, s += 4, d += 4) {
        const uint32_t a = s[3];
        for (int c = 0; c < 3; ++c) d[c] = uint8_t((s[c] * a + d[c] * (255 - a)) / 255);
        d[3] = 255;
      }
    }
    benchmark::ClobberMemory();
    ++k;
  }
  state.SetItemsProcessed(state.iterations() * kBrush * kBrush);
}
BENCHMARK(BM_PlainAlphaBlend)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
