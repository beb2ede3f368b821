#include "tools/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void TPixelCanvas::Attach(uint32_t* pixels, int32_t stride, int32_t width, int32_t height) {
  const bool ok = pixels && width > 0 && height > 0 && stride >= width;
  FPixels = ok ? pixels : nullptr;
  FStride = ok ? stride : 0;
  FWidth = ok ? width : 0;
  FHeight = ok ? height : 0;
}

void TPixelCanvas::Changed(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, FWidth);
  bottom = std::min(bottom, FHeight);
  if (OnChanged && left < right && top < bottom) OnChanged(left, top, right, bottom);
}

void TPixelCanvas::LineTo(int32_t x, int32_t y) {
  const int64_t x0 = FPenX, y0 = FPenY;
  FPenX = x;
  FPenY = y;
  if (!FPixels) return;
  // Bresenham along the major axis, the end point left out. Only the steps whose major coordinate
  // lies on the picture are walked (a far-off line costs nothing); the state at the first of them
  // comes from the closed form of the error term.
  const bool xMajor = std::llabs(x - x0) >= std::llabs(y - y0);
  const int64_t ma0 = xMajor ? x0 : y0, mi0 = xMajor ? y0 : x0;
  const int64_t ma1 = xMajor ? x : y, mi1 = xMajor ? y : x;
  const int64_t dMa = std::llabs(ma1 - ma0), dMi = std::llabs(mi1 - mi0);
  const int64_t sMa = ma0 < ma1 ? 1 : -1, sMi = mi0 < mi1 ? 1 : -1;
  const int64_t size = xMajor ? FWidth : FHeight;
  int64_t i0, i1;
  if (sMa > 0) {
    i0 = std::max<int64_t>(0, -ma0);
    i1 = std::min<int64_t>(dMa, size - ma0);
  } else {
    i0 = std::max<int64_t>(0, ma0 - (size - 1));
    i1 = std::min<int64_t>(dMa, ma0 + 1);
  }
  if (i0 < i1) {
    // Minor steps taken after i major steps: floor((2 dMi i + dMa - 1) / (2 dMa)).
    int64_t k = dMa > 0 ? (2 * dMi * i0 + dMa - 1) / (2 * dMa) : 0;
    int64_t err = 2 * dMi * i0 - 2 * dMa * k;
    for (int64_t i = i0; i < i1; ++i) {
      const int64_t ma = ma0 + sMa * i, mi = mi0 + sMi * k;
      if (mi >= 0 && mi < (xMajor ? FHeight : FWidth))
        Plot(int32_t(xMajor ? ma : mi), int32_t(xMajor ? mi : ma));
      err += 2 * dMi;
      if (err > dMa) {
        ++k;
        err -= 2 * dMa;
      }
    }
  }
  Changed(int32_t(std::min<int64_t>(x0, x)), int32_t(std::min<int64_t>(y0, y)),
          int32_t(std::min<int64_t>(std::max<int64_t>(x0, x) + 1, INT32_MAX)),
          int32_t(std::min<int64_t>(std::max<int64_t>(y0, y) + 1, INT32_MAX)));
}

void TPixelCanvas::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!FPixels || right <= left || bottom <= top) return;
  // A box far larger than the picture is a circle whose ring misses it or crosses it; either way
  // the ring is walked only around the picture's size.
  const double a = (double(right) - left - 1) * 0.5, b = (double(bottom) - top - 1) * 0.5;
  const double cx = left + a, cy = top + b;
  const double perimeter = 2 * M_PI * std::max(a, b);
  if (perimeter > 1e7) return;
  // Every pixel of the ring once, so that an exclusive-or ring drawn twice leaves nothing.
  const int64_t steps = int64_t(perimeter * 4) + 16;
  FScratch.clear();
  for (int64_t i = 0; i < steps; ++i) {
    const double t = 2 * M_PI * double(i) / double(steps);
    const int64_t px = std::llround(cx + a * std::cos(t)), py = std::llround(cy + b * std::sin(t));
    if (px < 0 || py < 0 || px >= FWidth || py >= FHeight) continue;
    FScratch.push_back(uint64_t(py) << 32 | uint64_t(px));
  }
  std::sort(FScratch.begin(), FScratch.end());
  FScratch.erase(std::unique(FScratch.begin(), FScratch.end()), FScratch.end());
  for (uint64_t p : FScratch) Plot(int32_t(p & 0xFFFFFFFF), int32_t(p >> 32));
  Changed(left, top, right, bottom);
}

void TPixelCanvas::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, FWidth);
  bottom = std::min(bottom, FHeight);
  if (!FPixels || left >= right || top >= bottom) return;
  const uint32_t v = ColourToPixel(colour);
  for (int32_t y = top; y < bottom; ++y) std::fill_n(FPixels + size_t(y) * size_t(FStride) + left, right - left, v);
  Changed(left, top, right, bottom);
}
