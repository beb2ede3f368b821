// Painting the 2D view: the scaled copy of a large heightmap picture into a 1024 x 768 back
// buffer, beside a plain copy of the same number of pixels measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "foundation/image/DibBitmap.h"
#include "viewers/ScaledBitmap.h"

namespace {

constexpr int kClientW = 1024, kClientH = 768;

TDibBitmap& Picture(TPixelFormat format) {
  static TDibBitmap wide = [] {
    TDibBitmap b(2049, 2049, TPixelFormat::pf32Bit);
    for (int y = 0; y < b.Height(); ++y) std::memset(b.ScanLine(y), y & 0xFF, size_t(b.BytesPerLine()));
    return b;
  }();
  static TDibBitmap narrow = [] {
    TDibBitmap b(2049, 2049, TPixelFormat::pf24Bit);
    for (int y = 0; y < b.Height(); ++y) std::memset(b.ScanLine(y), y & 0xFF, size_t(b.BytesPerLine()));
    return b;
  }();
  return format == TPixelFormat::pf32Bit ? wide : narrow;
}

void BM_DrawScaledBitmap(benchmark::State& state, TPixelFormat format, double scale, double offset) {
  TDibBitmap& picture = Picture(format);
  std::vector<uint32_t> back(size_t(kClientW) * kClientH);
  const TScaledBitmapStep step = MakeScaledBitmapStep(offset, offset, scale);
  for (auto _ : state) {
    DrawScaledBitmapPixels(picture, back.data(), kClientW, kClientW, kClientH, step);
    benchmark::DoNotOptimize(back.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kClientW * kClientH);
}

// The same number of 32-bit pixels copied row by row from the picture: the floor for any scaler.
void BM_PlainRowCopy(benchmark::State& state) {
  TDibBitmap& picture = Picture(TPixelFormat::pf32Bit);
  std::vector<uint32_t> back(size_t(kClientW) * kClientH);
  for (auto _ : state) {
    for (int y = 0; y < kClientH; ++y) std::memcpy(&back[size_t(y) * kClientW], picture.ScanLine(y), kClientW * 4);
    benchmark::DoNotOptimize(back.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kClientW * kClientH);
}

BENCHMARK_CAPTURE(BM_DrawScaledBitmap, rgb32_scale1, TPixelFormat::pf32Bit, 1.0, 0.0);
BENCHMARK_CAPTURE(BM_DrawScaledBitmap, rgb32_zoomed_in3, TPixelFormat::pf32Bit, 3.0, 40.5);
BENCHMARK_CAPTURE(BM_DrawScaledBitmap, rgb32_fit_0_37, TPixelFormat::pf32Bit, 0.37, -20.0);
BENCHMARK_CAPTURE(BM_DrawScaledBitmap, rgb24_scale1, TPixelFormat::pf24Bit, 1.0, 0.0);
BENCHMARK(BM_PlainRowCopy);

}  // namespace
