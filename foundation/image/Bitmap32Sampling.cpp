// Pixels computed from other pixels: the kernel filter, the extrapolated pixel and the bilinear
// sample under every resampling, region resampling, stretched drawing, tiling and the paint
// tool's brush blend.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "foundation/Progress.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/image/Bitmap32.h"

namespace {

inline uint8_t ToByte(float v) {
  if (!(v > 0.0f)) return 0;  // also catches NaN
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v);
}

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

inline uint32_t Word(const float c[4]) {
  return uint32_t(ToByte(c[0])) | uint32_t(ToByte(c[1])) << 8 | uint32_t(ToByte(c[2])) << 16 | uint32_t(ToByte(c[3])) << 24;
}

// Position of the sample j of n spread over 0..1 (the only sample of a size of 1 is at 0).
inline float Step(int32_t j, int32_t n) { return n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0.0f; }

}  // namespace

uint32_t TBitmap32::FilterPixel(const float* kernel, int32_t radius, int32_t x, int32_t y) const {
  int32_t size = 2 * radius + 1;
  float sum[4] = {0, 0, 0, 0}, weights = 0;
  for (int32_t b = -radius; b <= radius; ++b) {
    int32_t py = y + b;
    if (py < 0 || py >= FHeight) continue;
    for (int32_t a = -radius; a <= radius; ++a) {
      int32_t px = x + a;
      if (px < 0 || px >= FWidth) continue;
      float w = kernel[(b + radius) * size + (a + radius)];
      const uint8_t* p = GetPixel(px, py);
      for (int c = 0; c < 4; ++c) sum[c] += w * p[c];
      weights += w;
    }
  }
  // No weight inside the picture (a zero kernel, or a point far outside): nothing to average.
  if (weights == 0.0f) return (x >= 0 && y >= 0 && x < FWidth && y < FHeight) ? PixelWord(x, y) : 0;
  for (float& c : sum) c /= weights;
  return Word(sum);
}

void TBitmap32::ExtrapolatedChannels(int32_t x, int32_t y, float out[4]) const {
  int32_t cx = std::clamp(x, 0, FWidth - 1), cy = std::clamp(y, 0, FHeight - 1);
  const uint8_t* e = GetPixel(cx, cy);
  if (cx == x && cy == y) {
    for (int c = 0; c < 4; ++c) out[c] = e[c];
    return;
  }
  // Along each axis on which the point lies outside: e + d (e - n), n the inward neighbour. A
  // point beyond a corner adds both slopes (the plane through the corner and its neighbours).
  for (int c = 0; c < 4; ++c) out[c] = e[c];
  if (cx != x && FWidth > 1) {
    const uint8_t* n = GetPixel(cx + (x < 0 ? 1 : -1), cy);
    float d = static_cast<float>(x < 0 ? -int64_t(x) : int64_t(x) - cx);
    for (int c = 0; c < 4; ++c) out[c] += d * (float(e[c]) - float(n[c]));
  }
  if (cy != y && FHeight > 1) {
    const uint8_t* n = GetPixel(cx, cy + (y < 0 ? 1 : -1));
    float d = static_cast<float>(y < 0 ? -int64_t(y) : int64_t(y) - cy);
    for (int c = 0; c < 4; ++c) out[c] += d * (float(e[c]) - float(n[c]));
  }
  for (int c = 0; c < 4; ++c) out[c] = std::clamp(out[c], 0.0f, 255.0f);
}

uint32_t TBitmap32::GetPixelExtrapolated(int32_t x, int32_t y) const {
  if (IsEmpty()) return 0;
  float c[4];
  ExtrapolatedChannels(x, y, c);
  return Word(c);
}

namespace {

// Where a fraction falls between pixels: the left (or upper) pixel and the weight of the next.
struct TTap {
  int32_t Index;
  float Weight;
};

inline TTap TapOf(float fraction, int32_t size) {
  float f = static_cast<float>(size - 1) * fraction;
  // Far outside the picture the position saturates; the extrapolation clamps the colour anyway.
  f = std::clamp(f, -1.0e9f, 1.0e9f);
  if (!(f == f)) f = 0;  // NaN
  int32_t i = static_cast<int32_t>(f);
  return {i, f - static_cast<float>(i)};
}

// The bilinear blend of four pixels' channels; every sampling path goes through this one
// expression, so they agree to the last bit.
inline void Blend(float s, float t, const float* p00, const float* p10, const float* p01, const float* p11, float out[4]) {
  for (int c = 0; c < 4; ++c) out[c] = (1 - t) * ((1 - s) * p00[c] + s * p10[c]) + t * ((1 - s) * p01[c] + s * p11[c]);
}

#ifdef __SSE2__
// The same blend on the four channels at once (the same operations in the same order, lane by
// lane), truncated and clamped to bytes as ToByte does (NaN gives 0).
inline __m128 Channels(const uint8_t* p) {
  __m128i v = _mm_cvtsi32_si128(static_cast<int>(Load32(p)));
  __m128i zero = _mm_setzero_si128();
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(v, zero), zero));
}

inline uint32_t BlendWord(float s, float t, const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d) {
  const __m128 one = _mm_set1_ps(1.0f), vs = _mm_set1_ps(s), vt = _mm_set1_ps(t);
  const __m128 is = _mm_sub_ps(one, vs), it = _mm_sub_ps(one, vt);
  __m128 top = _mm_add_ps(_mm_mul_ps(is, Channels(a)), _mm_mul_ps(vs, Channels(b)));
  __m128 bottom = _mm_add_ps(_mm_mul_ps(is, Channels(c)), _mm_mul_ps(vs, Channels(d)));
  __m128 v = _mm_add_ps(_mm_mul_ps(it, top), _mm_mul_ps(vt, bottom));
  v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
  __m128i i = _mm_cvttps_epi32(v);
  i = _mm_packs_epi32(i, i);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(i, i)));
}
#else
inline uint32_t BlendWord(float s, float t, const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d) {
  float p00[4], p10[4], p01[4], p11[4], out[4];
  for (int k = 0; k < 4; ++k) p00[k] = a[k], p10[k] = b[k], p01[k] = c[k], p11[k] = d[k];
  Blend(s, t, p00, p10, p01, p11, out);
  return Word(out);
}
#endif

}  // namespace

void TBitmap32::SampleTaps(int32_t ix, float s, int32_t iy, float t, float out[4]) const {
  float p00[4], p10[4], p01[4], p11[4];
  if (ix >= 0 && iy >= 0 && ix + 1 < FWidth && iy + 1 < FHeight) {
    const uint8_t* a = GetPixel(ix, iy);
    const uint8_t* b = a + static_cast<size_t>(FWidth) * 4;
    for (int c = 0; c < 4; ++c) {
      p00[c] = a[c];
      p10[c] = a[4 + c];
      p01[c] = b[c];
      p11[c] = b[4 + c];
    }
  } else {
    ExtrapolatedChannels(ix, iy, p00);
    ExtrapolatedChannels(ix + 1, iy, p10);
    ExtrapolatedChannels(ix, iy + 1, p01);
    ExtrapolatedChannels(ix + 1, iy + 1, p11);
  }
  Blend(s, t, p00, p10, p01, p11, out);
}

void TBitmap32::SampleChannels(float u, float v, float out[4]) const {
  TTap x = TapOf(u, FWidth), y = TapOf(v, FHeight);
  SampleTaps(x.Index, x.Weight, y.Index, y.Weight, out);
}

uint32_t TBitmap32::SampleBilinear(float u, float v) const {
  if (IsEmpty()) return 0;
  float c[4];
  SampleChannels(u, v, c);
  return Word(c);
}

int32_t TBitmap32::ProgressBandRows(int32_t width) { return std::max<int32_t>(1, (int32_t(1) << 20) / std::max<int32_t>(width, 1)); }

bool TBitmap32::ResampleRegionTo(TBitmap32& other, float originU, float originV, float extentU, float extentV,
                                 TProgress* progress) const {
  if (IsEmpty() || other.IsEmpty()) return true;
  const int32_t band = ProgressBandRows(other.FWidth);
  // Each target column samples at the same source columns on every row: worked out once.
  std::vector<TTap> columns(static_cast<size_t>(other.FWidth));
  for (int32_t j = 0; j < other.FWidth; ++j) columns[j] = TapOf(originU + Step(j, other.FWidth) * extentU, FWidth);
  for (int32_t i = 0; i < other.FHeight; ++i) {
    TTap row = TapOf(originV + Step(i, other.FHeight) * extentV, FHeight);
    uint8_t* d = other.GetRow(i);
    bool rowInside = row.Index >= 0 && row.Index + 1 < FHeight;
    const uint8_t* upper = rowInside ? GetRow(row.Index) : nullptr;
    const uint8_t* lower = rowInside ? GetRow(row.Index + 1) : nullptr;
    for (int32_t j = 0; j < other.FWidth; ++j, d += 4) {
      const TTap& column = columns[j];
      if (rowInside && column.Index >= 0 && column.Index + 1 < FWidth) {
        size_t at = static_cast<size_t>(column.Index) * 4;
        Store32(d, BlendWord(column.Weight, row.Weight, upper + at, upper + at + 4, lower + at, lower + at + 4));
      } else {
        float c[4];
        SampleTaps(column.Index, column.Weight, row.Index, row.Weight, c);
        for (int k = 0; k < 4; ++k) d[k] = ToByte(c[k]);
      }
    }
    if (progress && (i + 1) % band == 0 && i + 1 < other.FHeight && !progress->Step(i + 1, other.FHeight))
      return false;
  }
  return true;
}

void TBitmap32::ResampleTo(TBitmap32& other) const { ResampleRegionTo(other, 0, 0, 1, 1); }

void TBitmap32::ResampleToWithGreyAlpha(TBitmap32& other) const {
  ResampleTo(other);
  uint8_t* p = other.FPixels;
  for (int64_t k = 0, n = int64_t(other.FWidth) * other.FHeight; k < n; ++k, p += 4) {
    int g = (p[0] + p[1] + p[2]) / 3;
    p[3] = g == 0 ? 0 : uint8_t(p[3] | g);
  }
}

void TBitmap32::StretchDraw(const TBitmap32& source, float originU, float originV, float extentU, float extentV) {
  if (IsEmpty() || source.IsEmpty()) return;
  float w1 = static_cast<float>(FWidth - 1), h1 = static_cast<float>(FHeight - 1);
  // Region ends, both included; far-off values saturate so the counts stay in range.
  auto end = [](float v) { return static_cast<int32_t>(std::clamp(v, -1.0e9f, 1.0e9f)); };
  int32_t c0 = end(w1 * originU), c1 = end(w1 * originU + w1 * extentU);
  int32_t r0 = end(h1 * originV), r1 = end(h1 * originV + h1 * extentV);
  if (c1 < c0 || r1 < r0) return;
  int64_t columns = int64_t(c1) - c0 + 1, rows = int64_t(r1) - r0 + 1;
  // Only the part of the region inside this buffer is drawn.
  for (int32_t y = std::max(r0, 0); y <= std::min(r1, FHeight - 1); ++y) {
    float t = rows > 1 ? static_cast<float>(y - r0) / static_cast<float>(rows - 1) : 0.0f;
    for (int32_t x = std::max(c0, 0); x <= std::min(c1, FWidth - 1); ++x) {
      float s = columns > 1 ? static_cast<float>(x - c0) / static_cast<float>(columns - 1) : 0.0f;
      float c[4];
      source.SampleChannels(s, t, c);
      uint8_t* d = GetPixel(x, y);
      for (int k = 0; k < 4; ++k) d[k] = ToByte(c[k]);
    }
  }
}

void TBitmap32::TileInto(TBitmap32& other, float scale, float offsetX, float offsetY) const {
  if (IsEmpty() || other.IsEmpty()) return;
  auto wrap = [](double v, int32_t size) {
    double m = std::fmod(v, static_cast<double>(size));
    if (!(m == m)) return 0;
    int32_t k = static_cast<int32_t>(m);
    if (k < 0) k += size;
    return std::clamp(k, 0, size - 1);
  };
  std::vector<int32_t> columns(static_cast<size_t>(other.FWidth));
  for (int32_t j = 0; j < other.FWidth; ++j) columns[j] = wrap((double(j) + offsetX) * scale, FWidth);
  for (int32_t i = 0; i < other.FHeight; ++i) {
    const uint8_t* row = GetRow(wrap((double(i) + offsetY) * scale, FHeight));
    uint8_t* d = other.GetRow(i);
    for (int32_t j = 0; j < other.FWidth; ++j, d += 4) std::memcpy(d, row + static_cast<size_t>(columns[j]) * 4, 4);
  }
}

void TBitmap32::BlendBrushPixels(const TBitmap32& brush, const TBitmap32& oldColours, TBitmap32* second,
                                 const TSelectionMask* selection, int32_t x, int32_t y, float opacity) {
  int32_t left = x - brush.FWidth / 2, top = y - brush.FHeight / 2;
  int32_t i0 = std::max(0, -top), i1 = std::min(brush.FHeight, FHeight - top);
  int32_t j0 = std::max(0, -left), j1 = std::min(brush.FWidth, FWidth - left);
  for (int32_t i = i0; i < i1; ++i) {
    int32_t ty = top + i;
    for (int32_t j = j0; j < j1; ++j) {
      const uint8_t* b = brush.GetPixel(j, i);
      if (b[3] == 0) continue;
      int32_t tx = left + j;
      if (selection && !selection->IsSelected(tx, ty)) continue;
      float m = b[3] / 255.0f * opacity;
      const uint8_t* old = oldColours.GetPixel(tx, ty);
      uint8_t* d = GetPixel(tx, ty);
      uint8_t r = ToByte(m * b[0] + (1 - m) * old[0]);
      uint8_t g = ToByte(m * b[1] + (1 - m) * old[1]);
      uint8_t bl = ToByte(m * b[2] + (1 - m) * old[2]);
      d[0] = r, d[1] = g, d[2] = bl, d[3] = 255;
      if (second) std::memcpy(second->GetPixel(tx, ty), d, 4);
    }
  }
}

void TBitmap32::BlendBrush(const TBitmap32& brush, TBitmap32* second, const TSelectionMask* selection, int32_t x,
                           int32_t y, float opacity) {
  if (IsEmpty() || brush.IsEmpty()) return;
  // The second buffer gets the same pixels only when it has this buffer's size.
  if (second && (second->FWidth != FWidth || second->FHeight != FHeight)) second = nullptr;
  BlendBrushPixels(brush, *this, second, selection, x, y, opacity);
}

void TBitmap32::BlendBrushOver(const TBitmap32& brush, const TBitmap32& source, const TSelectionMask* selection,
                               int32_t x, int32_t y, float opacity) {
  if (IsEmpty() || brush.IsEmpty() || source.FWidth != FWidth || source.FHeight != FHeight) return;
  BlendBrushPixels(brush, source, nullptr, selection, x, y, opacity);
}
