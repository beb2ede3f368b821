// Reading a map anywhere, interpolated sampling and resizing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/heightmap/TileHeightMap.h"

int32_t TTileHeightMap::GetValueExtrapolated(int32_t x, int32_t y) const {
  const int32_t w = GetWidth(), h = GetHeight();
  const bool outX = x < 0 || x > w - 1;
  const bool outY = y < 0 || y > h - 1;
  if (!outX && !outY) return GetValue(x, y);
  if (w <= 0 || h <= 0 || !FData) return 0;
  const int32_t cx = std::clamp(x, 0, w - 1), cy = std::clamp(y, 0, h - 1);
  const double e = GetValue(cx, cy);
  // The inward neighbour; a map one cell wide has none, and its edge then continues flat.
  const int32_t nx = w > 1 ? (x < 0 ? cx + 1 : cx - 1) : cx;
  const int32_t ny = h > 1 ? (y < 0 ? cy + 1 : cy - 1) : cy;
  const double dx = std::abs(double(x) - cx), dy = std::abs(double(y) - cy);
  double result;
  if (outX && !outY) {
    result = e + dx * (e - GetValue(nx, cy));
  } else if (outY && !outX) {
    result = e + dy * (e - GetValue(cx, ny));
  } else {
    result = 0.5 * ((e + dx * (e - GetValue(nx, cy))) + (e + dy * (e - GetValue(cx, ny))));
  }
  return int32_t(std::trunc(result));
}

double TTileHeightMap::CubicBSplineWeight(double t) {
  auto p3 = [](double u) { return u > 0 ? u * u * u : 0.0; };
  return (p3(t + 2) - 4 * p3(t + 1) + 6 * p3(t) - 4 * p3(t - 1)) / 6;
}

int32_t TTileHeightMap::SampleBicubic(float x, float y) const {
  const int32_t ix = int32_t(x), iy = int32_t(y);
  const float fx = x - float(ix), fy = y - float(iy);
  double sum = 0;
  for (int32_t m = -1; m <= 2; ++m) {
    const double wy = CubicBSplineWeight(double(m) - fy);
    for (int32_t n = -1; n <= 2; ++n)
      sum += double(GetValueExtrapolated(ix + n, iy + m)) * wy * CubicBSplineWeight(double(n) - fx);
  }
  return int32_t(std::trunc(sum));
}

int32_t TTileHeightMap::SampleBilinear(float x, float y) const {
  const int32_t ix = int32_t(x), iy = int32_t(y);
  const float fx = x - float(ix), fy = y - float(iy);
  const float v00 = float(GetValueExtrapolated(ix, iy)), v10 = float(GetValueExtrapolated(ix + 1, iy));
  const float v01 = float(GetValueExtrapolated(ix, iy + 1)), v11 = float(GetValueExtrapolated(ix + 1, iy + 1));
  return int32_t((1 - fy) * ((1 - fx) * v00 + fx * v10) + fy * ((1 - fx) * v01 + fx * v11));
}

namespace {
void StoreUnclamped(uint8_t* p, TElementType type, int32_t v) {
  switch (type) {
    case etInt8:
    case etUInt8:
      *p = uint8_t(v);
      break;
    case etInt16:
    case etUInt16: {
      uint16_t s = uint16_t(v);
      std::memcpy(p, &s, 2);
      break;
    }
    case etInt32:
    case etUInt32:
      std::memcpy(p, &v, 4);
      break;
    case etFloat: {
      float f = float(v);
      std::memcpy(p, &f, 4);
      break;
    }
  }
}
}  // namespace

void TTileHeightMap::Resize(int32_t newWidth, int32_t newHeight, TResampleMethod method, TResizeCallback callback,
                            void* argument) {
  newWidth = std::max(newWidth, 0);
  newHeight = std::max(newHeight, 0);
  const int32_t w = GetWidth(), h = GetHeight();
  const int32_t stride = newWidth + 2;
  TTileHeightMap out;
  out.FElementType = FElementType;
  out.FElementSize = FElementSize;
  out.Allocate(stride, newHeight + 2);

  // The border-inclusive sizes set the scale: the resized map spans the old one with its border.
  const bool crop = method == rmCrop;
  const float sx = crop ? 1.0f : float(w + 2) / float(newWidth + 2);
  const float sy = crop ? 1.0f : float(h + 2) / float(newHeight + 2);
  const bool hasSource = w > 0 && h > 0 && FData;

  for (int32_t i = 0; i < newHeight && hasSource; ++i) {
    const float fy = float(i) * sy;
    int32_t j = int32_t(fy);
    if (j >= h) {
      if (crop) {
        if (callback) callback(argument);
        continue;
      }
      j = h - 1;
    }
    for (int32_t k = 0; k < newWidth; ++k) {
      const float fx = float(k) * sx;
      int32_t v;
      switch (method) {
        case rmNearest:
          v = GetValue(std::min(int32_t(fx), w - 1), j);
          break;
        case rmBilinear:
          v = SampleBilinear(fx, fy);
          break;
        case rmBicubic:
          v = SampleBicubic(fx, fy);
          break;
        default: {
          const int32_t c = int32_t(fx);
          if (c >= w) continue;
          v = GetValue(c, j);
        }
      }
      StoreUnclamped(out.CellAddress(k, i), FElementType, v);
    }
    if (callback) callback(argument);
  }
  Install(out.FData, out.FWidth, out.FHeight);
  out.FData = nullptr;
  FillBorder();
}
