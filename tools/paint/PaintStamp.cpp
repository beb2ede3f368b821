#include "tools/paint/PaintStamp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/heightmap/SelectionMask.h"
#include "foundation/image/Bitmap32.h"

namespace {

// Lays the source colour s with weight m over the paint pixel p, whose alpha is its coverage.
inline void LayPaint(uint8_t* p, const uint8_t* s, float m, const uint8_t* texture) {
  if (p[3] == 255) {
    std::memcpy(p, texture, 4);
    return;
  }
  const float below = (1 - m) * (float(p[3]) / 255.0f), a = m + below;
  for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min((m * float(s[c]) + below * float(p[c])) / a + 0.5f, 255.0f));
  p[3] = uint8_t(std::clamp(int(a * 255.0f + 0.5f), 1, 255));
}

inline uint8_t TruncByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v);
}

// trunc(fmod(v, size)), a negative remainder moved up by size, held inside the picture.
inline int32_t Wrap(float v, int32_t size) {
  const float m = std::fmod(v, static_cast<float>(size));
  if (!(m == m)) return 0;
  int32_t k = static_cast<int32_t>(m);
  if (k < 0) k += size;
  return std::clamp(k, 0, size - 1);
}

}  // namespace

void TBrushCoverage::SetPicture(const TBitmap32& picture) {
  FCache.clear();
  FCache.shrink_to_fit();
  FPictureWidth = picture.IsEmpty() ? 0 : picture.Width();
  FPictureHeight = picture.IsEmpty() ? 0 : picture.Height();
  FGrey.assign(size_t(FPictureWidth) * size_t(FPictureHeight), 0.0f);
  for (int32_t y = 0; y < FPictureHeight; ++y) {
    const uint8_t* p = picture.GetRow(y);
    float* g = FGrey.data() + size_t(y) * size_t(FPictureWidth);
    for (int32_t x = 0; x < FPictureWidth; ++x, p += 4) g[x] = (float(p[0]) + float(p[1]) + float(p[2])) / 3.0f;
  }
  MakeTaps();
}

void TBrushCoverage::SetWidth(int32_t width) {
  width = std::max(width, 1);
  if (width == FWidth && FColumnTaps.size() == size_t(width)) return;
  FWidth = width;
  FCache.clear();
  FCache.shrink_to_fit();
  MakeTaps();
}

void TBrushCoverage::MakeTaps() {
  // Where each row and column of the square samples the picture: its pixel and the weight of
  // the next one (none past the last pixel).
  auto taps = [this](int32_t size, std::vector<TTap>& out) {
    out.assign(size_t(FWidth), TTap{0, 0.0f});
    if (size <= 0) return;
    for (int32_t j = 0; j < FWidth; ++j) {
      const float fraction = FWidth > 1 ? float(j) / float(FWidth - 1) : 0.0f;
      float f = float(size - 1) * fraction;
      // A sample that falls on a pixel (up to rounding) takes that pixel alone.
      if (const float r = std::round(f); std::fabs(f - r) < 1e-4f) f = r;
      const int32_t index = std::clamp(int32_t(f), 0, size - 1);
      out[size_t(j)] = TTap{index, index + 1 < size ? f - float(index) : 0.0f};
    }
  };
  taps(FPictureWidth, FColumnTaps);
  taps(FPictureHeight, FRowTaps);
}

void TBrushCoverage::ComputeRow(int32_t i, int32_t j0, int32_t j1, uint8_t* out) const {
  if (Empty()) {
    std::memset(out, 0, size_t(j1 - j0));
    return;
  }
  const TTap row = FRowTaps[size_t(i)];
  const float t = row.Weight;
  const float* upper = FGrey.data() + size_t(row.Index) * size_t(FPictureWidth);
  const float* lower = row.Index + 1 < FPictureHeight ? upper + FPictureWidth : upper;
  for (int32_t j = j0; j < j1; ++j) {
    const TTap column = FColumnTaps[size_t(j)];
    const float s = column.Weight;
    const int32_t c = column.Index, next = c + 1 < FPictureWidth ? c + 1 : c;
    const float high = (1 - s) * upper[c] + s * upper[next];
    const float low = (1 - s) * lower[c] + s * lower[next];
    out[j - j0] = TruncByte((1 - t) * high + t * low);
  }
}

const uint8_t* TBrushCoverage::Row(int32_t i, int32_t j0, int32_t j1) const {
  if (FWidth <= CachedWidthLimit) {
    if (FCache.empty()) {
      FCache.resize(size_t(FWidth) * size_t(FWidth));
      for (int32_t r = 0; r < FWidth; ++r) ComputeRow(r, 0, FWidth, FCache.data() + size_t(r) * size_t(FWidth));
    }
    return FCache.data() + size_t(i) * size_t(FWidth) + size_t(j0);
  }
  FRow.resize(size_t(j1 - j0));
  ComputeRow(i, j0, j1, FRow.data());
  return FRow.data();
}

void TBrushCoverage::Release() {
  FCache.clear();
  FCache.shrink_to_fit();
  FRow.clear();
  FRow.shrink_to_fit();
}

size_t TBrushCoverage::HeldBytes() const {
  return FCache.capacity() + FRow.capacity() + (FColumnTaps.capacity() + FRowTaps.capacity()) * sizeof(TTap);
}

TAreaRect StampPaint(TBitmap32& texture, TBitmap32* paint, const TSelectionMask* selection, const TBitmap32& source,
                     float scale, float offsetX, float offsetY, const TBrushCoverage& brush, int32_t left, int32_t top,
                     float strength) {
  const int32_t w = brush.Width();
  // The square, clipped to the texture, in 64 bits: a point far off the texture must not wrap.
  const int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(left) + w, texture.Width());
  const int64_t y1 = std::min<int64_t>(int64_t(top) + w, texture.Height());
  if (texture.IsEmpty() || x1 <= x0 || y1 <= y0) return TAreaRect();
  const TAreaRect painted{int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)};
  if (source.IsEmpty() || brush.Empty() || !(strength > 0)) return painted;
  if (paint && (paint->Width() != texture.Width() || paint->Height() != texture.Height())) paint = nullptr;

  const int32_t j0 = int32_t(x0 - left), j1 = int32_t(x1 - left);
  const int32_t sw = source.Width(), sh = source.Height();
  // The source column of every brush column on the texture, worked out once per stamp.
  std::vector<int32_t> columns(size_t(j1 - j0));
  for (int32_t j = j0; j < j1; ++j) columns[size_t(j - j0)] = Wrap((float(j) + offsetX) * scale, sw) * 4;
  // m for every coverage, as m = coverage / 255 x strength in single precision.
  float weights[256];
  for (int a = 0; a < 256; ++a) weights[a] = float(a) / 255.0f * strength;
  for (int32_t y = int32_t(y0); y < int32_t(y1); ++y) {
    const int32_t i = y - top;
    const uint8_t* coverage = brush.Row(i, j0, j1);
    const uint8_t* tile = source.GetRow(Wrap((float(i) + offsetY) * scale, sh));
    uint8_t* d = texture.GetPixel(int32_t(x0), y);
    uint8_t* p = paint ? paint->GetPixel(int32_t(x0), y) : nullptr;
    for (int32_t k = 0, n = j1 - j0; k < n; ++k, d += 4) {
      const uint8_t a = coverage[k];
      if (a == 0) continue;
      if (selection && !selection->IsSelected(int32_t(x0) + k, y)) continue;
      const float m = weights[a], rest = 1 - m;
      const uint8_t* s = tile + columns[size_t(k)];
      d[0] = TruncByte(m * s[0] + rest * d[0]);
      d[1] = TruncByte(m * s[1] + rest * d[1]);
      d[2] = TruncByte(m * s[2] + rest * d[2]);
      d[3] = 255;
      if (p) LayPaint(p + size_t(k) * 4, s, m, d);
    }
  }
  return painted;
}
