#include "tools/MaskBuild.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/brush/BrushBitmap.h"
#include "foundation/brush/Filter.h"
#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/PolygonFill.h"
#include "foundation/heightmap/PolygonScan.h"
#include "foundation/heightmap/TerrainHeightMap.h"

// Every cell a group writes gets a value of that cell alone: the group's height, or the source's
// cell (plus the adjustment for lines). So what a group writes is a set of runs of cells along
// rows, and the order of its stamps does not matter; only a later group's runs must land after an
// earlier group's. Int16 maps are built that way: the runs of every group are collected, sorted by
// row (keeping their order within a row) and written row by row, with the row's extremes taken
// while it is at hand, so the build passes over the map's memory once. Maps of other cell types
// go through the brush and polygon primitives cell by cell.

namespace {

bool Int16Maps(const TTileHeightMap& target, const TTileHeightMap& source) {
  return target.ElementType() == etInt16 && source.ElementType() == etInt16;
}

struct TRun {
  int32_t Row;
  int32_t First;
  int32_t Last;
  int32_t Adjustment;
  int16_t Height;
  uint8_t Copy;  // 0 the height; 1 the source's cells plus the adjustment, 0 beyond the source
};

// The points of a closed group without the closing copy of the first point (the polygon joins its
// last corner to the first by itself).
int32_t ShapeCorners(const TMaskPointGroup& group) {
  int32_t count = group.Count();
  const TVector2d& first = *group.Points(0);
  const TVector2d& last = *group.Points(count - 1);
  if (count > 1 && first.x == last.x && first.y == last.y) --count;
  return count;
}

// The cells a span of the polygon walk covers: ends exchanged so that the first cell is the
// smaller; ends less than a cell apart cover the first end's cell only. Unlike stepping a float x
// by 1 across the span, no cell inside it is ever skipped.
void SpanCells(float xa, float xb, int32_t& first, int32_t& last) {
  if (int32_t(xa) > int32_t(xb)) std::swap(xa, xb);
  first = int32_t(xa);
  last = int32_t(xa - xb) == 0 ? first : int32_t(xb);
}

void ShapeRuns(const TMaskPointGroup& group, const TTileHeightMap& target, const TTileHeightMap& source,
               std::vector<TRun>& runs) {
  const int32_t count = ShapeCorners(group);
  const bool copy = group.Mode != 0;
  std::vector<TScanPoint> corners;
  corners.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const TVector2d& p = *group.Points(i);
    corners.push_back({std::clamp(p.x, -kMaskCoordinateLimit, kMaskCoordinateLimit),
                       std::clamp(p.y, -kMaskCoordinateLimit, kMaskCoordinateLimit), 0.0f});
  }
  // A copied shape leaves the cells beyond the source alone.
  const int32_t rows = copy ? std::min(target.GetHeight(), source.GetHeight()) : target.GetHeight();
  const int32_t columns = copy ? std::min(target.GetWidth(), source.GetWidth()) : target.GetWidth();
  const int16_t height = int16_t(std::clamp<int32_t>(group.AbsoluteHeight, -32767, 32767));
  ScanPolygon(corners.data(), count, [&](int32_t y, float xa, float, float xb, float) {
    if (y < 0 || y >= rows) return;
    int32_t first, last;
    SpanCells(xa, xb, first, last);
    first = std::max(first, 0);
    last = std::min(last, columns - 1);
    if (first <= last) runs.push_back({y, first, last, 0, height, uint8_t(copy)});
  });
}

// The stamps of one segment merged: each row they touch is one run of cells, since consecutive
// stamps move by at most one cell and each covers at least one cell of every row it touches.
class TSegmentRows {
public:
  TSegmentRows(const TBrushBitmap& disc, int32_t mapHeight) : FRadius(disc.Radius()), FMapHeight(mapHeight) {
    // The disc's columns of each of its rows, relative to the stamped cell.
    for (int32_t i = 0; i < disc.Diameter(); ++i) {
      int32_t j0, j1;
      disc.DiscSpan(i, j0, j1);
      if (j0 <= j1) FSpans.push_back({i - FRadius, j0 - FRadius, j1 - FRadius});
    }
  }

  void Begin(int32_t y0, int32_t y1) {
    const int64_t r = FRadius + 1;
    FBase = int32_t(std::max<int64_t>(int64_t(std::min(y0, y1)) - r, 0));
    const int32_t top = int32_t(std::min<int64_t>(int64_t(std::max(y0, y1)) + r, FMapHeight - 1));
    const size_t rows = top >= FBase ? size_t(top - FBase + 1) : 0;
    FLow.assign(rows, INT32_MAX);
    FHigh.assign(rows, INT32_MIN);
    FPending = false;
  }
  // Stamps in walk order: a stamp right after the previous one on the same row only widens the
  // pending stretch, whose rows are worked out once when it ends.
  void Stamp(int32_t x, int32_t y) {
    if (FPending && y == FPendingY && int64_t(x) == int64_t(FPendingLast) + 1) {
      FPendingLast = x;
      return;
    }
    Flush();
    FPending = true;
    FPendingY = y;
    FPendingFirst = FPendingLast = x;
  }
  // Ends the pending stretch; Rows calls it too.
  void Flush() {
    if (!FPending) return;
    FPending = false;
    const int64_t rows = int64_t(FLow.size());
    for (const TSpan& s : FSpans) {
      const int64_t row = int64_t(FPendingY) + s.Row - FBase;
      if (row < 0 || row >= rows) continue;
      int32_t& low = FLow[size_t(row)];
      int32_t& high = FHigh[size_t(row)];
      low = std::min(low, FPendingFirst + s.First);
      high = std::max(high, FPendingLast + s.Last);
    }
  }
  template <class Run>
  void Rows(Run&& run) {
    Flush();
    for (size_t i = 0; i < FLow.size(); ++i)
      if (FLow[i] <= FHigh[i]) run(FBase + int32_t(i), FLow[i], FHigh[i]);
  }

private:
  struct TSpan {
    int32_t Row;
    int32_t First;
    int32_t Last;
  };
  std::vector<TSpan> FSpans;
  int32_t FRadius;
  int32_t FMapHeight;
  int32_t FBase = 0;
  std::vector<int32_t> FLow;
  std::vector<int32_t> FHigh;
  bool FPending = false;
  int32_t FPendingY = 0;
  int32_t FPendingFirst = 0;
  int32_t FPendingLast = 0;
};

// Calls stamp(x, y) for the stamps of each segment of a line group, segment by segment, with
// begin(y0, y1) before each segment and end() after it.
template <class Begin, class Stamp, class End>
void WalkLine(const TMaskPointGroup& group, const TTileHeightMap& target, int32_t radius, Begin&& begin, Stamp&& stamp,
              End&& end) {
  // Steps whose disc lies wholly beside the map along the walk's axis are left out.
  const int64_t reach = int64_t(radius) + 1;
  for (int32_t i = 0; i + 1 < group.Count(); ++i) {
    const TVector2d& a = *group.Points(i);
    const TVector2d& b = *group.Points(i + 1);
    const int32_t x0 = MaskCellOf(a.x), y0 = MaskCellOf(a.y), x1 = MaskCellOf(b.x), y1 = MaskCellOf(b.y);
    const int64_t adx = x1 > x0 ? int64_t(x1) - x0 : int64_t(x0) - x1;
    const int64_t ady = y1 > y0 ? int64_t(y1) - y0 : int64_t(y0) - y1;
    const int64_t extent = adx >= ady ? target.GetWidth() : target.GetHeight();
    begin(y0, y1);
    WalkMaskSegment(x0, y0, x1, y1, stamp, -reach, extent - 1 + reach);
    end();
  }
}

void LineRuns(const TMaskPointGroup& group, const TTileHeightMap& target, std::vector<TRun>& runs) {
  TBrushBitmap disc(std::max<int32_t>(1, group.LineThickness), 1);
  disc.MakeFlatBrush(group.AbsoluteHeight);
  const int16_t height = disc.GetValue(disc.Radius(), disc.Radius());
  const bool copy = group.Mode != 0;
  const int32_t w = target.GetWidth();
  TSegmentRows rows(disc, target.GetHeight());
  WalkLine(
      group, target, disc.Radius(), [&](int32_t y0, int32_t y1) { rows.Begin(y0, y1); },
      [&](int32_t x, int32_t y) { rows.Stamp(x, y); },
      [&] {
        rows.Rows([&](int32_t y, int32_t first, int32_t last) {
          first = std::max(first, 0);
          last = std::min(last, w - 1);
          if (first <= last) runs.push_back({y, first, last, group.HeightAdjustment, height, uint8_t(copy)});
        });
      });
}

void GroupRuns(const TMaskPointGroup& group, const TTileHeightMap& target, const TTileHeightMap& source,
               std::vector<TRun>& runs) {
  if (group.Count() < 2) return;
  if (group.Filled)
    ShapeRuns(group, target, source, runs);
  else
    LineRuns(group, target, runs);
}

void FillCells(int16_t* cells, int32_t count, int16_t value) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi16(value);
  for (; i + 8 <= count; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i), v);
#endif
  for (; i < count; ++i) cells[i] = value;
}

// cells := source cells + adjustment, held to -32767..32767.
void CopyCells(int16_t* cells, const int16_t* source, int32_t count, int32_t adjustment) {
  int32_t i = 0;
#if defined(__SSE2__)
  // The adjustment lies in -32767..32767, so the saturating sum only needs -32768 raised.
  const __m128i a = _mm_set1_epi16(int16_t(adjustment)), floor = _mm_set1_epi16(-32767);
  for (; i + 8 <= count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i), _mm_max_epi16(_mm_adds_epi16(v, a), floor));
  }
#endif
  for (; i < count; ++i) cells[i] = int16_t(std::clamp(int32_t(source[i]) + adjustment, -32767, 32767));
}

void WriteRun(int16_t* row, const int16_t* sourceRow, int32_t sourceWidth, const TRun& run) {
  if (!run.Copy) {
    FillCells(row + run.First, run.Last - run.First + 1, run.Height);
    return;
  }
  const int32_t inside = sourceRow ? std::min(run.Last, sourceWidth - 1) : run.First - 1;
  if (inside >= run.First) CopyCells(row + run.First, sourceRow + run.First, inside - run.First + 1, run.Adjustment);
  // Beyond the source the sampled brush holds 0 (a copied shape never reaches there).
  const int32_t zeroFrom = std::max(inside + 1, run.First);
  if (zeroFrom <= run.Last) FillCells(row + zeroFrom, run.Last - zeroFrom + 1, 0);
}

// The extremes of int16 rows, eight cells at a time.
class TExtremes {
public:
  void Take(const int16_t* row, int32_t w) {
    int32_t x = 0;
#if defined(__SSE2__)
    __m128i low = FLow8, high = FHigh8;
    for (; x + 8 <= w; x += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      low = _mm_min_epi16(low, v);
      high = _mm_max_epi16(high, v);
    }
    FLow8 = low;
    FHigh8 = high;
#endif
    for (; x < w; ++x) {
      FLow = std::min(FLow, row[x]);
      FHigh = std::max(FHigh, row[x]);
    }
  }
  void Result(int32_t& low, int32_t& high) {
#if defined(__SSE2__)
    alignas(16) int16_t l[8], u[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(l), FLow8);
    _mm_store_si128(reinterpret_cast<__m128i*>(u), FHigh8);
    for (int k = 0; k < 8; ++k) {
      FLow = std::min(FLow, l[k]);
      FHigh = std::max(FHigh, u[k]);
    }
#endif
    low = FLow;
    high = FHigh;
  }

private:
  int16_t FLow = 32767;
  int16_t FHigh = -32768;
#if defined(__SSE2__)
  __m128i FLow8 = _mm_set1_epi16(32767);
  __m128i FHigh8 = _mm_set1_epi16(-32768);
#endif
};

// Writes the runs row by row (a run's order among the runs of its row is kept); with extremes,
// the map's minimum and maximum are taken row by row as well. With copyFrom (a map of the
// target's size) each row, border included, is first copied from it, so that copying the mask
// and drawing over it is one pass over the map's memory.
void ApplyRuns(TTileHeightMap& target, const TTileHeightMap& source, const std::vector<TRun>& runs, bool extremes,
               const TTileHeightMap* copyFrom = nullptr) {
  const int32_t w = target.GetWidth(), h = target.GetHeight();
  if (w <= 0 || h <= 0) return;
  // A block row: the row's cells with the border cell on either side.
  auto copyRow = [&](int32_t y) {
    if (copyFrom) std::memcpy(target.Int16Row(y) - 1, copyFrom->Int16Row(y) - 1, size_t(w + 2) * sizeof(int16_t));
  };
  copyRow(-1);
  copyRow(h);
  std::vector<uint32_t> start(size_t(h) + 1, 0);
  for (const TRun& run : runs) ++start[size_t(run.Row) + 1];
  for (int32_t y = 0; y < h; ++y) start[size_t(y) + 1] += start[size_t(y)];
  std::vector<uint32_t> order(runs.size());
  {
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (uint32_t i = 0; i < runs.size(); ++i) order[next[size_t(runs[i].Row)]++] = i;
  }
  TExtremes range;
  for (int32_t y = 0; y < h; ++y) {
    copyRow(y);
    int16_t* row = target.Int16Row(y);
    const int16_t* sourceRow = y < source.GetHeight() ? source.Int16Row(y) : nullptr;
    for (uint32_t k = start[size_t(y)]; k < start[size_t(y) + 1]; ++k)
      WriteRun(row, sourceRow, source.GetWidth(), runs[order[k]]);
    if (extremes) range.Take(row, w);
  }
  if (extremes) range.Result(target.Minimum, target.Maximum);
}

void ExactExtremes(TTileHeightMap& map) {
  if (map.ElementType() != etInt16 || map.GetWidth() <= 0 || map.GetHeight() <= 0) {
    map.RecalcMinMax();
    return;
  }
  TExtremes range;
  for (int32_t y = 0; y < map.GetHeight(); ++y) range.Take(map.Int16Row(y), map.GetWidth());
  range.Result(map.Minimum, map.Maximum);
}

// The whole map filtered once with the 3 x 3 box of strength 1 (every weight 1): each cell the
// mean of itself and its neighbours inside the map, truncated toward zero. The sums of at most
// nine int16 cells are exact in float, so this gives the very cells of TTerrainHeightMap::ApplyFilter
// with TBoxFilter(1, 1), from running sums of the original rows instead of nine products a cell.
void SmoothInt16(TTileHeightMap& map) {
  const int32_t w = map.GetWidth(), h = map.GetHeight();
  if (w <= 0 || h <= 0) return;
  // Horizontal sums of three original rows: the one above, this one and the one below.
  std::vector<int32_t> sums[3];
  for (auto& v : sums) v.assign(size_t(w), 0);
  auto rowSums = [&](int32_t y, std::vector<int32_t>& out) {
    const int16_t* row = map.Int16Row(y);
    for (int32_t x = 0; x < w; ++x)
      out[size_t(x)] = int32_t(row[x]) + (x > 0 ? row[x - 1] : 0) + (x + 1 < w ? row[x + 1] : 0);
  };
  std::vector<float> across(static_cast<size_t>(w));
  for (int32_t x = 0; x < w; ++x) across[size_t(x)] = float(1 + (x > 0) + (x + 1 < w));
  rowSums(0, sums[1]);
  for (int32_t y = 0; y < h; ++y) {
    std::vector<int32_t>& above = sums[0];
    std::vector<int32_t>& here = sums[1];
    std::vector<int32_t>& below = sums[2];
    if (y + 1 < h) rowSums(y + 1, below);
    const int32_t down = 1 + (y > 0) + (y + 1 < h);
    int16_t* row = map.Int16Row(y);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t sum = here[size_t(x)] + (y > 0 ? above[size_t(x)] : 0) + (y + 1 < h ? below[size_t(x)] : 0);
      row[x] = int16_t(int32_t(float(sum) / (across[size_t(x)] * float(down))));
    }
    std::swap(sums[0], sums[1]);
    std::swap(sums[1], sums[2]);
  }
}

// The cell-by-cell way, for maps of other cell types.
void DrawWithPrimitives(TTileHeightMap& target, const TTileHeightMap& source, const TMaskPointGroup& group) {
  if (group.Count() < 2) return;
  const bool copy = group.Mode != 0;
  if (group.Filled) {
    TPolyInfo polygon;
    const float height = copy ? 0.0f : float(group.AbsoluteHeight);
    for (int32_t i = 0; i < ShapeCorners(group); ++i) polygon.AddPoint(group.Points(i)->x, group.Points(i)->y, height);
    polygon.Fill(target, nullptr, copy ? &source : nullptr);
    return;
  }
  TBrushBitmap brush(std::max<int32_t>(1, group.LineThickness), 1);
  brush.MakeFlatBrush(group.AbsoluteHeight);
  WalkLine(
      group, target, brush.Radius(), [](int32_t, int32_t) {},
      [&](int32_t x, int32_t y) {
        // The brush takes the heights of the very cell it is stamped at, so a copied line
        // reproduces the terrain under it.
        if (copy) brush.SampleHeightMap(source, x, y, group.HeightAdjustment);
        target.SetToBrush(brush, nullptr, x, y);
      },
      [] {});
}

}  // namespace

void DrawMaskGroup(TTileHeightMap& target, const TTileHeightMap& source, const TMaskPointGroup& group) {
  if (!Int16Maps(target, source)) {
    DrawWithPrimitives(target, source, group);
    return;
  }
  std::vector<TRun> runs;
  GroupRuns(group, target, source, runs);
  ApplyRuns(target, source, runs, false);
  for (const TRun& run : runs) {
    target.Minimum = std::min(target.Minimum, int32_t(*std::min_element(target.Int16Row(run.Row) + run.First,
                                                                        target.Int16Row(run.Row) + run.Last + 1)));
    target.Maximum = std::max(target.Maximum, int32_t(*std::max_element(target.Int16Row(run.Row) + run.First,
                                                                        target.Int16Row(run.Row) + run.Last + 1)));
  }
}

std::unique_ptr<TTerrainHeightMap> BuildMask(const TTileHeightMap& mask, const TTileHeightMap& source,
                                             const TMaskPointGroupList& groups, bool smooth) {
  auto result = std::make_unique<TTerrainHeightMap>();
  const bool int16 = Int16Maps(mask, source) && mask.GetWidth() > 0 && mask.GetHeight() > 0;
  if (int16) {
    // Memory of the mask's shape, not zeroed: every row, border included, is copied from the mask
    // and drawn over as the groups are applied.
    result->SetSizeForOverwrite(mask.GetWidth(), mask.GetHeight());
    result->Reserved = mask.Reserved;
    std::vector<TRun> runs;
    for (int32_t i = 0; i < groups.Count(); ++i) GroupRuns(*groups.MaskGroups(i), *result, source, runs);
    ApplyRuns(*result, source, runs, !smooth, &mask);
  } else {
    result->TTileHeightMap::Assign(mask);
    for (int32_t i = 0; i < groups.Count(); ++i) DrawWithPrimitives(*result, source, *groups.MaskGroups(i));
  }
  if (smooth && int16) {
    SmoothInt16(*result);
  } else if (smooth) {
    TBoxFilter filter(1, 1.0f);
    result->ApplyFilter(filter, nullptr);
  }
  if (smooth || !int16) ExactExtremes(*result);
  return result;
}
