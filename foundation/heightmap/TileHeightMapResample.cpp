// Reading a map anywhere, interpolated sampling and resizing.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/heightmap/TileHeightMap.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {
// Resizing of 16-bit maps (every map the editor resizes) with direct cell reads wherever the
// samples lie inside the map; samples near and beyond the edge go through the extrapolating
// readers. Every value is computed with the same operations, in the same order, as the samplers,
// so both paths give the same cells.
void ResizeInt16(const TTileHeightMap& src, TTileHeightMap& out, int32_t nw, int32_t nh, TResampleMethod method,
                 float sx, float sy, TResizeCallback callback, void* argument) {
  const int32_t w = src.GetWidth(), h = src.GetHeight();
  std::vector<int32_t> ix(static_cast<size_t>(nw) + 1);
  std::vector<float> fx(static_cast<size_t>(nw) + 1);
  for (int32_t k = 0; k < nw; ++k) {
    const float x = float(k) * sx;
    ix[size_t(k)] = int32_t(x);
    fx[size_t(k)] = x - float(ix[size_t(k)]);
  }

  if (method == rmNearest || method == rmCrop) {
    std::vector<int32_t> column(static_cast<size_t>(nw));
    int32_t count = nw;
    for (int32_t k = 0; k < nw; ++k) {
      column[size_t(k)] = std::min(ix[size_t(k)], w - 1);
      if (method == rmCrop && ix[size_t(k)] >= w && count == nw) count = k;
    }
    for (int32_t i = 0; i < nh; ++i) {
      int32_t j = int32_t(float(i) * sy);
      if (j >= h) {
        if (method == rmCrop) {
          if (callback) callback(argument);
          continue;
        }
        j = h - 1;
      }
      const int16_t* from = src.Int16Row(j);
      int16_t* to = out.Int16Row(i);
      if (method == rmCrop)
        std::memcpy(to, from, size_t(count) * 2);
      else
        for (int32_t k = 0; k < nw; ++k) to[k] = from[column[size_t(k)]];
      if (callback) callback(argument);
    }
    return;
  }

  // Columns whose samples need no extrapolation along x.
  int32_t safeX = 0;
  const int32_t reachX = method == rmBilinear ? 1 : 2, backX = method == rmBilinear ? 0 : 1;
  while (safeX < nw && ix[size_t(safeX)] + reachX <= w - 1) ++safeX;
  int32_t firstX = 0;
  while (firstX < safeX && ix[size_t(firstX)] - backX < 0) ++firstX;

  if (method == rmBilinear) {
    // The weight of each output column's left source cell, beside fx for its right one.
    std::vector<float> gx(static_cast<size_t>(nw));
    for (int32_t k = 0; k < nw; ++k) gx[size_t(k)] = 1 - fx[size_t(k)];
    if (sy < 1.0f) {
      // Enlarging: each source row serves several output rows, so it is widened to floats once
      // (columns 0..w + 1, those beyond the map extrapolated) and kept while the next output row
      // still reads it.
      const int32_t span = std::max(w + 2, (nw > 0 ? ix[size_t(nw - 1)] : 0) + 2);
      std::vector<float> rowA(static_cast<size_t>(span)), rowB(static_cast<size_t>(span));
      int32_t rowOfA = INT32_MIN, rowOfB = INT32_MIN;
      auto widenRow = [&](int32_t r, std::vector<float>& into) {
        float* f = into.data();
        if (r >= 0 && r <= h - 1) {
          const int16_t* p = src.Int16Row(r);
          for (int32_t c = 0; c < w; ++c) f[c] = float(p[c]);
          for (int32_t c = w; c < span; ++c) f[c] = float(src.GetValueExtrapolated(c, r));
        } else {
          for (int32_t c = 0; c < span; ++c) f[c] = float(src.GetValueExtrapolated(c, r));
        }
      };
      for (int32_t i = 0; i < nh; ++i) {
        const float y = float(i) * sy;
        const int32_t iy = int32_t(y);
        const float fy = y - float(iy);
        if (rowOfA != iy) {
          if (rowOfB == iy) {
            std::swap(rowA, rowB);
            std::swap(rowOfA, rowOfB);
          } else {
            widenRow(iy, rowA);
            rowOfA = iy;
          }
        }
        if (rowOfB != iy + 1) {
          widenRow(iy + 1, rowB);
          rowOfB = iy + 1;
        }
        int16_t* to = out.Int16Row(i);
        const float* a = rowA.data();
        const float* b = rowB.data();
        const int32_t* cx = ix.data();
        const float* f = fx.data();
        const float* g = gx.data();
        const float gy = 1 - fy;
        for (int32_t k = 0; k < nw; ++k) {
          const int32_t c = cx[k];
          const float top = g[k] * a[c] + f[k] * a[c + 1];
          const float bottom = g[k] * b[c] + f[k] * b[c + 1];
          to[k] = int16_t(int32_t(gy * top + fy * bottom));
        }
        if (callback) callback(argument);
      }
      return;
    }
    // Rows whose two source rows lie inside the map read the cells directly; the columns near the
    // right edge and the last rows, whose samples reach beyond the map, go through the sampler.
    for (int32_t i = 0; i < nh; ++i) {
      const float y = float(i) * sy;
      const int32_t iy = int32_t(y);
      const float fy = y - float(iy);
      int16_t* to = out.Int16Row(i);
      int32_t k = 0;
      if (iy + 1 <= h - 1) {
        const int16_t* a = src.Int16Row(iy);
        const int16_t* b = src.Int16Row(iy + 1);
        const int32_t* cx = ix.data();
        const float* f = fx.data();
        const float* g = gx.data();
        const float gy = 1 - fy;
#if defined(__SSE2__)
        // Four columns at a time, each lane with the operations of the scalar loop below. The two
        // cells of a pair sit side by side, read as one 32-bit word and split.
        const __m128 vgy = _mm_set1_ps(gy), vfy = _mm_set1_ps(fy);
        auto pair = [](const int16_t* p) {
          int32_t word;
          std::memcpy(&word, p, 4);
          return word;
        };
        for (; k + 4 <= safeX; k += 4) {
          const int32_t c0 = cx[k], c1 = cx[k + 1], c2 = cx[k + 2], c3 = cx[k + 3];
          const __m128i wa = _mm_set_epi32(pair(a + c3), pair(a + c2), pair(a + c1), pair(a + c0));
          const __m128i wb = _mm_set_epi32(pair(b + c3), pair(b + c2), pair(b + c1), pair(b + c0));
          const __m128 a0 = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(wa, 16), 16));
          const __m128 a1 = _mm_cvtepi32_ps(_mm_srai_epi32(wa, 16));
          const __m128 b0 = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(wb, 16), 16));
          const __m128 b1 = _mm_cvtepi32_ps(_mm_srai_epi32(wb, 16));
          const __m128 vg = _mm_loadu_ps(g + k), vf = _mm_loadu_ps(f + k);
          const __m128 top = _mm_add_ps(_mm_mul_ps(vg, a0), _mm_mul_ps(vf, a1));
          const __m128 bottom = _mm_add_ps(_mm_mul_ps(vg, b0), _mm_mul_ps(vf, b1));
          const __m128i v = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(vgy, top), _mm_mul_ps(vfy, bottom)));
          _mm_storel_epi64(reinterpret_cast<__m128i*>(to + k), _mm_packs_epi32(v, v));
        }
#endif
        for (; k < safeX; ++k) {
          const int32_t c = cx[k];
          const float top = g[k] * float(a[c]) + f[k] * float(a[c + 1]);
          const float bottom = g[k] * float(b[c]) + f[k] * float(b[c + 1]);
          to[k] = int16_t(int32_t(gy * top + fy * bottom));
        }
      }
      for (; k < nw; ++k) to[k] = int16_t(src.SampleBilinear(float(k) * sx, y));
      if (callback) callback(argument);
    }
    return;
  }

  // Bicubic: the sixteen taps read directly inside the map, with the weights of each column and
  // row computed once.
  std::vector<double> wx(static_cast<size_t>(nw) * 4);
  for (int32_t k = 0; k < nw; ++k)
    for (int32_t n = -1; n <= 2; ++n)
      wx[size_t(k) * 4 + size_t(n + 1)] = TTileHeightMap::CubicBSplineWeight(double(n) - fx[size_t(k)]);
  for (int32_t i = 0; i < nh; ++i) {
    const float y = float(i) * sy;
    const int32_t iy = int32_t(y);
    const float fy = y - float(iy);
    int16_t* to = out.Int16Row(i);
    const bool rowsInside = iy - 1 >= 0 && iy + 2 <= h - 1;
    if (!rowsInside) {
      for (int32_t k = 0; k < nw; ++k) to[k] = int16_t(src.SampleBicubic(float(k) * sx, y));
    } else {
      double wy[4];
      for (int32_t m = -1; m <= 2; ++m) wy[m + 1] = TTileHeightMap::CubicBSplineWeight(double(m) - fy);
      const int16_t* rows[4] = {src.Int16Row(iy - 1), src.Int16Row(iy), src.Int16Row(iy + 1), src.Int16Row(iy + 2)};
      for (int32_t k = 0; k < nw; ++k) {
        if (k < firstX || k >= safeX) {
          to[k] = int16_t(src.SampleBicubic(float(k) * sx, y));
          continue;
        }
        const int32_t c = ix[size_t(k)];
        const double* wk = &wx[size_t(k) * 4];
        double sum = 0;
        for (int32_t m = 0; m < 4; ++m) {
          const int16_t* r = rows[m] + c - 1;
          sum += double(r[0]) * wy[m] * wk[0];
          sum += double(r[1]) * wy[m] * wk[1];
          sum += double(r[2]) * wy[m] * wk[2];
          sum += double(r[3]) * wy[m] * wk[3];
        }
        to[k] = int16_t(int32_t(std::trunc(sum)));
      }
    }
    if (callback) callback(argument);
  }
}
}  // namespace

void TTileHeightMap::Resize(int32_t newWidth, int32_t newHeight, TResampleMethod method, TResizeCallback callback,
                            void* argument) {
  ResizeFrom(*this, newWidth, newHeight, method, callback, argument);
}

void TTileHeightMap::ResizeFrom(const TTileHeightMap& source, int32_t newWidth, int32_t newHeight,
                                TResampleMethod method, TResizeCallback callback, void* argument) {
  newWidth = std::max(newWidth, 0);
  newHeight = std::max(newHeight, 0);
  const int32_t w = source.GetWidth(), h = source.GetHeight();
  const TElementType type = source.FElementType;
  const int32_t stride = newWidth + 2;
  TTileHeightMap out;
  out.FElementType = type;
  out.FElementSize = source.FElementSize;
  out.Allocate(stride, newHeight + 2);

  // The border-inclusive sizes set the scale: the resized map spans the old one with its border.
  const bool crop = method == rmCrop;
  const float sx = crop ? 1.0f : float(w + 2) / float(newWidth + 2);
  const float sy = crop ? 1.0f : float(h + 2) / float(newHeight + 2);
  const bool hasSource = w > 0 && h > 0 && source.FData;

  if (hasSource && type == etInt16 && method <= rmCrop) {
    ResizeInt16(source, out, newWidth, newHeight, method, sx, sy, callback, argument);
  } else {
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
            v = source.GetValue(std::min(int32_t(fx), w - 1), j);
            break;
          case rmBilinear:
            v = source.SampleBilinear(fx, fy);
            break;
          case rmBicubic:
            v = source.SampleBicubic(fx, fy);
            break;
          default: {
            const int32_t c = int32_t(fx);
            if (c >= w) continue;
            v = source.GetValue(c, j);
          }
        }
        StoreUnclamped(out.CellAddress(k, i), type, v);
      }
      if (callback) callback(argument);
    }
  }
  if (&source != this) {
    Minimum = source.Minimum;
    Maximum = source.Maximum;
  }
  FElementType = type;
  FElementSize = out.FElementSize;
  Install(out.FData, out.FWidth, out.FHeight);
  out.FData = nullptr;
  FillBorder();
}
