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
  const double w = double(right) - left, h = double(bottom) - top;
  const double a = (w - 1) * 0.5, b = (h - 1) * 0.5;
  // A ring this large is only ever partly on the picture; none of the views come near it.
  if (std::max(a, b) > 1e6) return;
  if (int32_t(w) != FRingWidth || int32_t(h) != FRingHeight) MakeRing(int32_t(w), int32_t(h));
  // Only the rows of the ring within the clip are walked, and within a row only its columns
  // within the clip: a ring wholly inside (the usual case) is drawn without a test per pixel.
  const int32_t firstRow = int32_t(std::max<int64_t>(0, int64_t(FClipTop) - top));
  const int32_t endRow = int32_t(std::min<int64_t>(FRingHeight, int64_t(FClipBottom) - top));
  const int64_t colLo = int64_t(FClipLeft) - left, colHi = int64_t(FClipRight) - left;
  const uint32_t pen = ColourToPixel(FPenColour);
  const bool xorPen = FPenMode == TPenMode::pmXor;
  for (int32_t row = firstRow; row < endRow; ++row) {
    const int32_t* from = FRingColumns.data() + FRingRowStart[size_t(row)];
    const int32_t* to = FRingColumns.data() + FRingRowStart[size_t(row) + 1];
    // The columns of a row are increasing: the clip cuts off a run at either end.
    while (from < to && from[0] < colLo) ++from;
    while (from < to && to[-1] >= colHi) --to;
    // What is left lies within the clip: left + column is a column of the picture.
    uint32_t* line = FPixels + size_t(int64_t(top) + row) * size_t(FStride);
    if (xorPen)
      for (; from < to; ++from) line[left + *from] ^= pen;
    else
      for (; from < to; ++from) line[left + *from] = pen;
  }
  Changed(left, top, right, bottom);
}

void TPixelCanvas::MakeRing(int32_t width, int32_t height) {
  // One quarter is sampled and mirrored, so the ring is symmetric about both axes of the box.
  const double w = width, h = height;
  const double a = (w - 1) * 0.5, b = (h - 1) * 0.5;
  // The ring's pixels relative to the box, each once, in the order of rows then columns.
  const int64_t steps = int64_t(2 * M_PI * std::max(a, b)) + 4;
  std::vector<std::pair<int32_t, int32_t>> ring;
  ring.reserve(size_t(steps + 1) * 4);
  const auto add = [&](double px, double py) { ring.emplace_back(int32_t(py), int32_t(px)); };
  for (int64_t k = 0; k <= steps; ++k) {
    const double t = M_PI * 0.5 * double(k) / double(steps);
    const double i = std::floor(a + a * std::cos(t) + 0.5), j = std::floor(b + b * std::sin(t) + 0.5);
    add(i, j);
    add(w - 1 - i, j);
    add(i, h - 1 - j);
    add(w - 1 - i, h - 1 - j);
  }
  std::sort(ring.begin(), ring.end());
  ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
  FRingColumns.clear();
  FRingRowStart.assign(size_t(height) + 1, 0);
  for (const auto& [row, column] : ring) {
    FRingColumns.push_back(column);
    ++FRingRowStart[size_t(row) + 1];
  }
  for (size_t row = 0; row < size_t(height); ++row) FRingRowStart[row + 1] += FRingRowStart[row];
  FRingWidth = width;
  FRingHeight = height;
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
