#include "viewers/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void TPixelCanvas::Attach(uint32_t* pixels, int32_t stride, int32_t width, int32_t height) {
  const bool ok = pixels && width > 0 && height > 0 && stride >= width;
  FPixels = ok ? pixels : nullptr;
  FStride = ok ? stride : 0;
  FWidth = ok ? width : 0;
  FHeight = ok ? height : 0;
  ResetClip();
}

void TPixelCanvas::SetClip(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  FClipLeft = std::clamp(left, 0, FWidth);
  FClipTop = std::clamp(top, 0, FHeight);
  FClipRight = std::clamp(right, FClipLeft, FWidth);
  FClipBottom = std::clamp(bottom, FClipTop, FHeight);
}

void TPixelCanvas::Changed(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  left = std::max(left, FClipLeft);
  top = std::max(top, FClipTop);
  right = std::min(right, FClipRight);
  bottom = std::min(bottom, FClipBottom);
  if (OnChanged && left < right && top < bottom) OnChanged(left, top, right, bottom);
}

void TPixelCanvas::LineTo(int32_t x, int32_t y) {
  const int64_t x0 = FPenX, y0 = FPenY;
  FPenX = x;
  FPenY = y;
  if (!FPixels) return;
  // Bresenham along the major axis, the end point left out. Only the steps whose major coordinate
  // lies within the clip are walked (a far-off line costs nothing); the state at the first of them
  // comes from the closed form of the error term.
  const bool xMajor = std::llabs(x - x0) >= std::llabs(y - y0);
  const int64_t ma0 = xMajor ? x0 : y0, mi0 = xMajor ? y0 : x0;
  const int64_t ma1 = xMajor ? x : y, mi1 = xMajor ? y : x;
  const int64_t dMa = std::llabs(ma1 - ma0), dMi = std::llabs(mi1 - mi0);
  const int64_t sMa = ma0 < ma1 ? 1 : -1, sMi = mi0 < mi1 ? 1 : -1;
  const int64_t lo = xMajor ? FClipLeft : FClipTop, hi = xMajor ? FClipRight : FClipBottom;
  const int64_t miLo = xMajor ? FClipTop : FClipLeft, miHi = xMajor ? FClipBottom : FClipRight;
  int64_t i0, i1;
  if (sMa > 0) {
    i0 = std::max<int64_t>(0, lo - ma0);
    i1 = std::min<int64_t>(dMa, hi - ma0);
  } else {
    i0 = std::max<int64_t>(0, ma0 - (hi - 1));
    i1 = std::min<int64_t>(dMa, ma0 - lo + 1);
  }
  if (i0 < i1) {
    // Minor steps taken after i major steps: floor((2 dMi i + dMa - 1) / (2 dMa)).
    int64_t k = dMa > 0 ? (2 * dMi * i0 + dMa - 1) / (2 * dMa) : 0;
    int64_t err = 2 * dMi * i0 - 2 * dMa * k;
    for (int64_t i = i0; i < i1; ++i) {
      const int64_t ma = ma0 + sMa * i, mi = mi0 + sMi * k;
      if (mi >= miLo && mi < miHi) Plot(int32_t(xMajor ? ma : mi), int32_t(xMajor ? mi : ma));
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
  // One quarter is sampled and mirrored, so the ring is symmetric about both axes of the box.
  const double w = double(right) - left, h = double(bottom) - top;
  const double a = (w - 1) * 0.5, b = (h - 1) * 0.5;
  // A ring this large is only ever partly on the picture; none of the views come near it.
  if (std::max(a, b) > 1e6) return;
  if (int32_t(w) != FRingWidth || int32_t(h) != FRingHeight) {
    // The ring's pixels relative to the box, each once, in the order of rows then columns.
    const int64_t steps = int64_t(2 * M_PI * std::max(a, b)) + 4;
    FRing.clear();
    const auto add = [&](double px, double py) { FRing.emplace_back(int32_t(py), int32_t(px)); };
    for (int64_t k = 0; k <= steps; ++k) {
      const double t = M_PI * 0.5 * double(k) / double(steps);
      const double i = std::floor(a + a * std::cos(t) + 0.5), j = std::floor(b + b * std::sin(t) + 0.5);
      add(i, j);
      add(w - 1 - i, j);
      add(i, h - 1 - j);
      add(w - 1 - i, h - 1 - j);
    }
    std::sort(FRing.begin(), FRing.end());
    FRing.erase(std::unique(FRing.begin(), FRing.end()), FRing.end());
    FRingWidth = int32_t(w);
    FRingHeight = int32_t(h);
  }
  // Only the rows of the ring within the clip are walked.
  const int64_t firstRow = std::max<int64_t>(0, int64_t(FClipTop) - top);
  const int64_t endRow = std::min<int64_t>(int64_t(h), int64_t(FClipBottom) - top);
  if (firstRow < endRow) {
    auto p = std::lower_bound(FRing.begin(), FRing.end(), std::make_pair(int32_t(firstRow), INT32_MIN));
    for (; p != FRing.end() && p->first < endRow; ++p) {
      const int64_t x = int64_t(left) + p->second, y = int64_t(top) + p->first;
      if (x >= FClipLeft && x < FClipRight) Plot(int32_t(x), int32_t(y));
    }
  }
  Changed(left, top, right, bottom);
}

void TPixelCanvas::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
  left = std::max(left, FClipLeft);
  top = std::max(top, FClipTop);
  right = std::min(right, FClipRight);
  bottom = std::min(bottom, FClipBottom);
  if (!FPixels || left >= right || top >= bottom) return;
  const uint32_t v = ColourToPixel(colour);
  for (int32_t y = top; y < bottom; ++y) std::fill_n(FPixels + size_t(y) * size_t(FStride) + left, right - left, v);
  Changed(left, top, right, bottom);
}
