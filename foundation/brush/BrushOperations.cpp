// The brush, filter and ramp operations of the height grid. Every operation touches only cells
// inside the map, and only selected cells when a selection is given (none means every cell).
// Brush cell (j, i) lies on map cell (x + j - r, y + i - r) with r = diameter / 2; the loops run
// over the brush rows and columns that fall inside the map, so a brush partly outside costs only
// its inside cells.
#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/Progress.h"
#include "foundation/Random.h"
#include "foundation/brush/BrushBitmap.h"
#include "foundation/brush/Filter.h"
#include "foundation/geometry/Rect2d.h"
#include "foundation/heightmap/PolygonFill.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/heightmap/TileHeightMap.h"

namespace {

constexpr int32_t HeightLimit = 32767;

inline int32_t Saturate(int32_t v) { return v < -HeightLimit ? -HeightLimit : (v > HeightLimit ? HeightLimit : v); }

inline bool Selected(const TSelectionMask* mask, int32_t x, int32_t y) { return !mask || mask->IsSelected(x, y); }

// The brush rows i0..i1 - 1 and columns j0..j1 - 1 whose cells lie inside the map.
struct TStamp {
  int32_t R = 0;
  int32_t I0 = 0, I1 = 0, J0 = 0, J1 = 0;
  bool Empty() const { return I0 >= I1 || J0 >= J1; }
  // The columns j0..j1 - 1 of brush row i to visit: the stamp's, narrowed to the disc's span
  // when only the disc's cells are wanted.
  void Columns(const TBrushBitmap& brush, int32_t i, bool disc, int32_t& j0, int32_t& j1) const {
    j0 = J0;
    j1 = J1;
    if (disc) {
      int32_t first, last;
      brush.DiscSpan(i, first, last);
      j0 = std::max(j0, first);
      j1 = std::min(j1, last + 1);
    }
  }
};

TStamp StampOf(const TTileHeightMap& map, const TBrushBitmap& brush, int32_t x, int32_t y) {
  TStamp s;
  s.R = brush.Radius();
  int32_t d = brush.Diameter();
  s.I0 = std::max(0, s.R - y);
  s.I1 = std::min(d, map.GetHeight() - y + s.R);
  s.J0 = std::max(0, s.R - x);
  s.J1 = std::min(d, map.GetWidth() - x + s.R);
  return s;
}

// Stores through the setter of the map's element type, widening minimum and maximum.
void SetTyped(TTileHeightMap& map, int32_t x, int32_t y, int32_t v) {
  switch (map.ElementType()) {
    case etInt8: map.SetInt8Value(x, y, v); break;
    case etUInt8: map.SetUInt8Value(x, y, v); break;
    case etInt16: map.SetInt16Value(x, y, v); break;
    case etUInt16: map.SetUInt16Value(x, y, v); break;
    case etInt32: map.SetInt32Value(x, y, v); break;
    case etUInt32: map.SetUInt32Value(x, y, static_cast<uint32_t>(v)); break;
    default: map.SetValue(x, y, v); break;
  }
}

// Stores in the element's width without touching minimum and maximum.
void SetRaw(TTileHeightMap& map, int32_t x, int32_t y, int32_t v) {
  uint8_t* p = map.CellAddress(x, y);
  switch (map.ElementType()) {
    case etInt8:
    case etUInt8: *p = static_cast<uint8_t>(v); break;
    case etInt16:
    case etUInt16: *reinterpret_cast<uint16_t*>(p) = static_cast<uint16_t>(v); break;
    case etInt32:
    case etUInt32: *reinterpret_cast<uint32_t*>(p) = static_cast<uint32_t>(v); break;
    case etFloat: *reinterpret_cast<float*>(p) = static_cast<float>(v); break;
  }
}

// Minimum and maximum of the values written by one operation, applied to the map once.
struct TRange {
  int32_t Lo = INT32_MAX;
  int32_t Hi = INT32_MIN;
  void Add(int32_t v) {
    Lo = std::min(Lo, v);
    Hi = std::max(Hi, v);
  }
  void WidenMap(TTileHeightMap& map) const {
    if (Lo > Hi) return;
    map.Minimum = std::min(map.Minimum, Lo);
    map.Maximum = std::max(map.Maximum, Hi);
  }
};

// Applies op(cell, weight, out value) -> store? to the chosen brush cells: with disc only the
// disc's cells, with nonZero only cells of non-zero weight. int16 maps go through their rows.
template <bool Masked, bool Disc, bool NonZero, class Op>
void StampInt16(TTileHeightMap& map, const TBrushBitmap& brush, const TSelectionMask* mask, int32_t x, int32_t y,
                const TStamp& s, Op& op) {
  TRange range;
  for (int32_t i = s.I0; i < s.I1; ++i) {
    int32_t j0, j1;
    s.Columns(brush, i, Disc, j0, j1);
    const int32_t my = y + i - s.R;
    const int16_t* weights = brush.Row(i);
    int16_t* row = map.Int16Row(my) + (x - s.R);
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int32_t j = j0; j < j1; ++j) {
      const int32_t w = weights[j];
      if (NonZero && w == 0) continue;
      if (Masked && !mask->IsSelected(x + j - s.R, my)) continue;
      int32_t v;
      if (!op(static_cast<int32_t>(row[j]), w, v)) continue;
      row[j] = static_cast<int16_t>(v);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    if (lo <= hi) {
      range.Add(lo);
      range.Add(hi);
    }
  }
  range.WidenMap(map);
}

template <bool Disc, bool NonZero, class Op>
void ForStampCells(TTileHeightMap& map, const TBrushBitmap& brush, const TSelectionMask* mask, int32_t x,
                   int32_t y, Op&& op) {
  const bool disc = Disc;
  const bool nonZero = NonZero;
  TStamp s = StampOf(map, brush, x, y);
  if (s.Empty()) return;
  if (map.ElementType() == etInt16) {
    if (mask)
      StampInt16<true, Disc, NonZero>(map, brush, mask, x, y, s, op);
    else
      StampInt16<false, Disc, NonZero>(map, brush, mask, x, y, s, op);
    return;
  }
  for (int32_t i = s.I0; i < s.I1; ++i) {
    int32_t j0, j1;
    s.Columns(brush, i, disc, j0, j1);
    const int32_t my = y + i - s.R;
    const int16_t* weights = brush.Row(i);
    for (int32_t j = j0; j < j1; ++j) {
      int32_t w = weights[j];
      if (nonZero && w == 0) continue;
      const int32_t mx = x + j - s.R;
      if (!Selected(mask, mx, my)) continue;
      int32_t v;
      if (!op(map.GetValue(mx, my), w, v)) continue;
      SetTyped(map, mx, my, v);
    }
  }
}

// The kernel's weighted mean around (x, y) over the cells inside the map, taken row by row and
// in each row left to right. Every faster path below sums in the same order and so gives the
// same float.
float KernelMean(const TTileHeightMap& map, const TFilterBase& filter, int32_t x, int32_t y, float fullWeight) {
  const int32_t r = filter.Radius();
  const int32_t size = filter.Size();
  const float* kernel = filter.Kernel();
  if (map.ElementType() == etInt16 && x >= r && y >= r && x + r < map.GetWidth() && y + r < map.GetHeight()) {
    float sum = 0;
    for (int32_t b = -r; b <= r; ++b) {
      const int16_t* row = map.Int16Row(y + b) + x;
      const float* w = kernel + static_cast<size_t>(b + r) * size + r;
      for (int32_t a = -r; a <= r; ++a) sum += w[a] * static_cast<float>(row[a]);
    }
    return sum / fullWeight;
  }
  float sum = 0;
  float weights = 0;
  for (int32_t b = -r; b <= r; ++b) {
    int32_t cy = y + b;
    if (cy < 0 || cy >= map.GetHeight()) continue;
    for (int32_t a = -r; a <= r; ++a) {
      int32_t cx = x + a;
      if (cx < 0 || cx >= map.GetWidth()) continue;
      float w = kernel[static_cast<size_t>(b + r) * size + a + r];
      sum += w * static_cast<float>(map.GetValue(cx, cy));
      weights += w;
    }
  }
  return sum / weights;
}

float FullWeight(const TFilterBase& filter) {
  float weights = 0;
  const int32_t cells = filter.Size() * filter.Size();
  for (int32_t k = 0; k < cells; ++k) weights += filter.Kernel()[k];
  return weights;
}

// Means of n cells of an int16 map in a row, starting at `cells`, under a radius-1 kernel; the
// loop over the cells vectorises while each cell keeps its order of additions.
void MeansRadius1(const int16_t* cells, int64_t stride, const float* k, float fullWeight, int32_t n, float* out) {
  const int16_t* up = cells - stride;
  const int16_t* down = cells + stride;
  const float k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3], k4 = k[4], k5 = k[5], k6 = k[6], k7 = k[7], k8 = k[8];
  int32_t j = 0;
#if defined(__SSE2__)
  // Four cells at a time; each lane multiplies and adds in the order of the scalar loop, so the
  // results are the same floats.
  auto load = [](const int16_t* p) {
    __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
  };
  const __m128 full = _mm_set1_ps(fullWeight);
  for (; j + 4 <= n; j += 4) {
    __m128 sum = _mm_mul_ps(_mm_set1_ps(k0), load(up + j - 1));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(k1), load(up + j)));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(k2), load(up + j + 1)));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(k3), load(cells + j - 1)));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(k4), load(cells + j)));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(k5), load(cells + j + 1)));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(k6), load(down + j - 1)));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(k7), load(down + j)));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(k8), load(down + j + 1)));
    _mm_storeu_ps(out + j, _mm_div_ps(sum, full));
  }
#endif
  for (; j < n; ++j) {
    float sum = k0 * static_cast<float>(up[j - 1]);
    sum += k1 * static_cast<float>(up[j]);
    sum += k2 * static_cast<float>(up[j + 1]);
    sum += k3 * static_cast<float>(cells[j - 1]);
    sum += k4 * static_cast<float>(cells[j]);
    sum += k5 * static_cast<float>(cells[j + 1]);
    sum += k6 * static_cast<float>(down[j - 1]);
    sum += k7 * static_cast<float>(down[j]);
    sum += k8 * static_cast<float>(down[j + 1]);
    out[j] = sum / fullWeight;
  }
}

// Means of the stamp's cells, all taken from the unchanged map before any is written back; then
// write(mx, my, mean, range) for the cells of non-zero weight that are selected.
template <class Write>
void FilterStamp(TTileHeightMap& map, const TBrushBitmap& brush, const TFilterBase& filter,
                 const TSelectionMask* mask, int32_t x, int32_t y, Write&& write) {
  TStamp s = StampOf(map, brush, x, y);
  if (s.Empty()) return;
  thread_local std::vector<float> means;
  const int32_t d = brush.Diameter();
  means.resize(static_cast<size_t>(d) * d);
  const float fullWeight = FullWeight(filter);
  const int32_t r = filter.Radius();
  const bool fastRows = map.ElementType() == etInt16 && r == 1;
  const int64_t stride = map.BlockWidth();
  for (int32_t i = s.I0; i < s.I1; ++i) {
    const int16_t* weights = brush.Row(i);
    const int32_t my = y + i - s.R;
    float* rowMeans = means.data() + static_cast<size_t>(i) * d;
    int32_t j = s.J0;
    if (fastRows && my >= 1 && my + 1 < map.GetHeight()) {
      // Columns whose kernel lies wholly inside the map, all at once.
      int32_t first = std::max(j, 1 - (x - s.R));
      int32_t end = std::min(s.J1, map.GetWidth() - 1 - (x - s.R));
      for (; j < std::min(first, s.J1); ++j)
        if (weights[j] != 0) rowMeans[j] = KernelMean(map, filter, x + j - s.R, my, fullWeight);
      if (end > first) {
        MeansRadius1(map.Int16Row(my) + (x + first - s.R), stride, filter.Kernel(), fullWeight, end - first,
                     rowMeans + first);
        j = end;
      }
    }
    for (; j < s.J1; ++j)
      if (weights[j] != 0) rowMeans[j] = KernelMean(map, filter, x + j - s.R, my, fullWeight);
  }
  TRange range;
  for (int32_t i = s.I0; i < s.I1; ++i) {
    const int16_t* weights = brush.Row(i);
    const int32_t my = y + i - s.R;
    const float* rowMeans = means.data() + static_cast<size_t>(i) * d;
    for (int32_t j = s.J0; j < s.J1; ++j) {
      if (weights[j] == 0) continue;
      const int32_t mx = x + j - s.R;
      if (!Selected(mask, mx, my)) continue;
      write(mx, my, rowMeans[j], range);
    }
  }
  range.WidenMap(map);
}

}  // namespace

namespace {
// cells[j] := cells[j] + weights[j] saturated, over n cells; widens lo/hi by what it stores.
void AddRow(int16_t* cells, const int16_t* weights, int32_t n, int32_t& lo, int32_t& hi) {
  int32_t j = 0;
#if defined(__SSE2__)
  if (n >= 8) {
    const __m128i floor = _mm_set1_epi16(-HeightLimit);
    __m128i vlo = _mm_set1_epi16(INT16_MAX);
    __m128i vhi = _mm_set1_epi16(INT16_MIN);
    for (; j + 8 <= n; j += 8) {
      __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + j));
      __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + j));
      __m128i v = _mm_max_epi16(_mm_adds_epi16(c, w), floor);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + j), v);
      vlo = _mm_min_epi16(vlo, v);
      vhi = _mm_max_epi16(vhi, v);
    }
    alignas(16) int16_t los[8], his[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(los), vlo);
    _mm_store_si128(reinterpret_cast<__m128i*>(his), vhi);
    for (int k = 0; k < 8; ++k) {
      lo = std::min<int32_t>(lo, los[k]);
      hi = std::max<int32_t>(hi, his[k]);
    }
  }
#endif
  for (; j < n; ++j) {
    int32_t v = Saturate(cells[j] + weights[j]);
    cells[j] = static_cast<int16_t>(v);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
}
}  // namespace

void TTileHeightMap::AddBrush(const TBrushBitmap& brush, const TSelectionMask* mask, int32_t x, int32_t y) {
  if (!mask && ElementType() == etInt16) {
    TStamp s = StampOf(*this, brush, x, y);
    if (s.Empty()) return;
    TRange range;
    for (int32_t i = s.I0; i < s.I1; ++i)
      AddRow(Int16Row(y + i - s.R) + (x - s.R) + s.J0, brush.Row(i) + s.J0, s.J1 - s.J0, range.Lo, range.Hi);
    range.WidenMap(*this);
    return;
  }
  ForStampCells<false, false>(*this, brush, mask, x, y, [](int32_t cell, int32_t w, int32_t& v) {
    v = Saturate(cell + w);
    return true;
  });
}

void TTileHeightMap::SetToBrush(const TBrushBitmap& brush, const TSelectionMask* mask, int32_t x, int32_t y) {
  ForStampCells<true, false>(*this, brush, mask, x, y, [](int32_t, int32_t w, int32_t& v) {
    v = w;
    return true;
  });
}

void TTileHeightMap::BuildToHeight(const TBrushBitmap& brush, const TSelectionMask* mask, float height, int32_t x,
                                   int32_t y) {
  const int32_t target = ClampToInt16(height);
  ForStampCells<true, true>(*this, brush, mask, x, y, [target](int32_t cell, int32_t w, int32_t& v) {
    v = Saturate(target + w);
    return w < 0 ? v < cell : cell < v;
  });
}

void TTileHeightMap::AddNoise(const TBrushBitmap& brush, const TSelectionMask* mask, int32_t x, int32_t y) {
  const int32_t s = brush.Strength();
  if (s <= 0) return;  // no noise at strength 0 (and no division by zero)
  const int32_t range = 2 * s;
  ForStampCells<false, true>(*this, brush, mask, x, y, [s, range](int32_t cell, int32_t, int32_t& v) {
    v = Saturate(cell + Rand() % range - s);
    return true;
  });
}

float TTileHeightMap::FilterValue(const TFilterBase& filter, int32_t x, int32_t y) const {
  return KernelMean(*this, filter, x, y, FullWeight(filter));
}

void TTileHeightMap::SmoothBrush(const TBrushBitmap& brush, const TFilterBase& filter, const TSelectionMask* mask,
                                 int32_t x, int32_t y) {
  FilterStamp(*this, brush, filter, mask, x, y,
              [this, int16Cells = ElementType() == etInt16](int32_t mx, int32_t my, float mean, TRange& range) {
                int32_t v = static_cast<int32_t>(mean);
                if (int16Cells) {
                  Int16Row(my)[mx] = static_cast<int16_t>(v);
                  range.Add(static_cast<int16_t>(v));
                } else {
                  SetTyped(*this, mx, my, v);
                }
              });
}

void TTileHeightMap::SharpenBrush(const TBrushBitmap& brush, const TFilterBase& filter, const TSelectionMask* mask,
                                  int32_t x, int32_t y) {
  FilterStamp(*this, brush, filter, mask, x, y,
              [this, int16Cells = ElementType() == etInt16](int32_t mx, int32_t my, float mean, TRange& range) {
                if (int16Cells) {
                  int16_t& cell = Int16Row(my)[mx];
                  float h = static_cast<float>(cell);
                  int16_t c = ClampToInt16(h + (h - mean) * 0.1f);
                  cell = c;
                  range.Add(c);
                  return;
                }
                float h = static_cast<float>(GetValue(mx, my));
                float v = h + (h - mean) * 0.1f;
                if (ElementType() == etUInt16)
                  SetUInt16Value(mx, my, ClampToUInt16(v));
                else
                  SetTyped(*this, mx, my, static_cast<int32_t>(v));
              });
}

void TTerrainHeightMap::ApplyFilter(const TFilterBase& filter, const TSelectionMask* mask, TProgress* progress) {
  TTileHeightMap copy;
  copy.Assign(*this);
  const float fullWeight = FullWeight(filter);
  const int32_t width = GetWidth();
  const int32_t height = GetHeight();
  // A report every so many cells: a small map is filtered between its caller's own reports.
  constexpr int64_t kCellsPerStep = 256 * 1024;
  const int32_t rowsPerStep = int32_t(std::max<int64_t>(1, kCellsPerStep / std::max(width, 1)));
  for (int32_t y = 0; y < height; ++y) {
    if (progress && y > 0 && y % rowsPerStep == 0) progress->Step(y, height);
    for (int32_t x = 0; x < width; ++x) {
      if (!Selected(mask, x, y)) continue;
      SetRaw(*this, x, y, static_cast<int32_t>(KernelMean(copy, filter, x, y, fullWeight)));
    }
  }
}

bool TTileHeightMap::GetStripCorners(int32_t width, TVector2d& p0, TVector2d& p1, TVector2d& c0, TVector2d& c1,
                                     TVector2d& c2, TVector2d& c3) const {
  bool inside = ClipSegmentToRect(
      TRect2d(0, 0, static_cast<float>(GetWidth()), static_cast<float>(GetHeight())), p0, p1);
  int32_t dx = static_cast<int32_t>(p1.x - p0.x);
  int32_t dy = static_cast<int32_t>(p1.y - p0.y);
  if (std::abs(dy) >= std::abs(dx)) {
    if (dy < 0) std::swap(p0, p1);
    float s = static_cast<float>(dx) / static_cast<float>(dy != 0 ? dy : 1);
    float w = static_cast<float>(static_cast<int32_t>(std::cos(std::atan(s)) * static_cast<float>(width) + 0.5f));
    float u = w * 0.5f;
    c0 = TVector2d(p0.x - u, p0.y + u * s);
    c2 = TVector2d(p0.x + u, p0.y - u * s);
    c3 = TVector2d(p1.x + u, p1.y - u * s);
    c1 = TVector2d(p1.x - u, p1.y + u * s);
  } else {
    if (dx < 0) std::swap(p0, p1);
    float s = static_cast<float>(dy) / static_cast<float>(dx != 0 ? dx : 1);
    float w = static_cast<float>(static_cast<int32_t>(std::cos(std::atan(s)) * static_cast<float>(width) + 0.5f));
    float u = w * 0.5f;
    c0 = TVector2d(p0.x - u * s, p0.y + u);
    c2 = TVector2d(p0.x + u * s, p0.y - u);
    c1 = TVector2d(p1.x - u * s, p1.y + u);
    c3 = TVector2d(p1.x + u * s, p1.y - u);
  }
  return inside;
}

void TTileHeightMap::DrawRamp(int32_t width, int32_t heightAdjust, const TSelectionMask* mask, const TVector2d& p0,
                              const TVector2d& p1, TCellRect& rect) {
  rect = TCellRect();
  const int32_t mapWidth = GetWidth();
  const int32_t mapHeight = GetHeight();
  if (mapWidth <= 0 || mapHeight <= 0) return;
  TVector2d a = p0;
  TVector2d b = p1;
  TVector2d c0, c1, c2, c3;
  // A segment that misses the map draws nothing.
  if (!GetStripCorners(width, a, b, c0, c1, c2, c3)) return;
  // The clipped ends may lie on the map's far edges (x = width); the heights come from the
  // nearest cells inside.
  auto heightAt = [&](const TVector2d& p) {
    int32_t cx = std::clamp(static_cast<int32_t>(p.x), 0, mapWidth - 1);
    int32_t cy = std::clamp(static_cast<int32_t>(p.y), 0, mapHeight - 1);
    return static_cast<float>(static_cast<int16_t>(GetValue(cx, cy)) + heightAdjust);
  };
  float h0 = heightAt(a);
  float h1 = heightAt(b);
  TPolyInfo polygon;
  polygon.AddPoint(c0.x, c0.y, h0);
  polygon.AddPoint(c1.x, c1.y, h1);
  polygon.AddPoint(c3.x, c3.y, h1);
  polygon.AddPoint(c2.x, c2.y, h0);
  // The changed region is what the fill wrote, not the corners' bounds: its float-stepped edges
  // can reach a column beyond them, and an undo rectangle must hold every cell changed.
  polygon.Fill(*this, mask, nullptr, &rect);
}
