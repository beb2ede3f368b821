#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "HeightMapTestSupport.h"
#include "foundation/Random.h"
#include "foundation/heightmap/HeightMapRect.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"

TEST(Resample, ExtrapolationAndKernels) {
  TTileHeightMap row;
  SetRows(row, {{10, 20, 30}});
  struct Case {
    int x, y, v;
  } rowCases[] = {{-1, 0, 0}, {0, 0, 10}, {3, 0, 40}, {4, 0, 50}, {1, -2, 20}, {1, 3, 20}};
  for (const Case& c : rowCases) EXPECT_EQ(row.GetValueExtrapolated(c.x, c.y), c.v) << c.x << "," << c.y;

  TTileHeightMap sq;
  SetRows(sq, {{10, 20}, {30, 40}});
  struct Case2 {
    int x, y, v;
  } sqCases[] = {{-1, -1, -5}, {2, 2, 55}, {-2, 0, -10}, {0, 3, 70}, {2, -1, 15}};
  for (const Case2& c : sqCases) EXPECT_EQ(sq.GetValueExtrapolated(c.x, c.y), c.v) << c.x << "," << c.y;

  EXPECT_DOUBLE_EQ(TTileHeightMap::CubicBSplineWeight(0), 4.0 / 6);
  EXPECT_DOUBLE_EQ(TTileHeightMap::CubicBSplineWeight(1), 1.0 / 6);
  EXPECT_DOUBLE_EQ(TTileHeightMap::CubicBSplineWeight(-1), 1.0 / 6);
  EXPECT_DOUBLE_EQ(TTileHeightMap::CubicBSplineWeight(2), 0);
  EXPECT_DOUBLE_EQ(TTileHeightMap::CubicBSplineWeight(0.5) + TTileHeightMap::CubicBSplineWeight(-0.5) +
                       TTileHeightMap::CubicBSplineWeight(1.5) + TTileHeightMap::CubicBSplineWeight(-1.5),
                   1.0);

  EXPECT_EQ(sq.SampleBilinear(0.5f, 0.5f), 25);
  EXPECT_EQ(sq.SampleBilinear(0.25f, 0), 12);
}

namespace {
int Calls = 0;
void CountRow(void*) { ++Calls; }
}  // namespace

TEST(Resample, ResizeByEachMethodOnSmallMaps) {
  // 2 x 2 to 4 x 4: scale (2 + 2) / (4 + 2) = 2/3 on both axes, border-inclusive.
  struct Case {
    TResampleMethod method;
    std::vector<int> cells;
  } cases[] = {
      {rmNearest, {10, 10, 20, 20, 10, 10, 20, 20, 30, 30, 40, 40, 30, 30, 40, 40}},
      {rmBilinear, {10, 16, 23, 30, 23, 30, 36, 43, 36, 43, 48, 51, 50, 56, 58, 55}},
      {rmCrop, {10, 20, 0, 0, 30, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TTileHeightMap m;
    SetRows(m, {{10, 20}, {30, 40}});
    Calls = 0;
    m.Resize(4, 4, c.method, CountRow);
    EXPECT_EQ(m.GetWidth(), 4);
    EXPECT_EQ(Cells(m), c.cells) << int(c.method);
    EXPECT_EQ(Calls, c.method == rmCrop ? 4 : 4);
    EXPECT_EQ(m.Minimum, 10);  // never changed by a resize
    EXPECT_EQ(m.Maximum, 40);
    EXPECT_EQ(m.Int16Row(-1)[-1], c.cells[0]);  // border refreshed
  }
  // Same size, bicubic: each cell is the (1, 4, 1) x (1, 4, 1) / 36 blend of its neighbourhood,
  // the corners extrapolated: (-1600 + 0 + 1800) / 36 at (0, 0), the plane's own 400 at (1, 1).
  TTileHeightMap plane;
  SetRows(plane, {{0, 100, 200}, {300, 400, 500}, {600, 700, 800}});
  plane.Resize(3, 3, rmBicubic);
  EXPECT_EQ(plane.GetValue(0, 0), 5);
  EXPECT_EQ(plane.GetValue(1, 1), 400);

  // Nearest on 256 -> 512 reads column trunc(k x 258 / 514).
  TTileHeightMap big(256, 1);
  for (int x = 0; x < 256; ++x) big.SetValue(x, 0, x);
  big.Resize(512, 1, rmNearest);
  for (int k = 0; k < 512; ++k) ASSERT_EQ(big.GetValue(k, 0), std::min(int(float(k) * (258.0f / 514.0f)), 255)) << k;

  // Sizes of nothing: no division by zero, no reads of an empty map.
  TTileHeightMap none;
  none.Resize(3, 3, rmBilinear);
  EXPECT_EQ(Cells(none), std::vector<int>(9, 0));
  none.Resize(0, 0, rmBicubic);
  EXPECT_EQ(none.GetWidth(), 0);
  // A map resized or cropped to nothing along one side, by every method.
  for (TResampleMethod method : {rmNearest, rmBilinear, rmBicubic, rmCrop}) {
    TTileHeightMap m;
    SetRows(m, {{10, 20}, {30, 40}});
    m.Resize(0, 3, method);
    EXPECT_EQ(m.GetWidth(), 0) << int(method);
    EXPECT_EQ(m.GetHeight(), 3) << int(method);
    m.Resize(2, 2, method);  // and back from nothing
    EXPECT_EQ(Cells(m), std::vector<int>(4, 0)) << int(method);
    SetRows(m, {{10, 20}, {30, 40}});
    m.Resize(-4, 2, method);
    EXPECT_EQ(Cells(m), std::vector<int>()) << int(method);
  }
}

namespace {
// A straightforward resize written from the rules, through the map's own samplers.
std::vector<int> ReferenceResize(const TTileHeightMap& m, int nw, int nh, TResampleMethod method) {
  std::vector<int> out(size_t(nw) * nh, 0);
  const int w = m.GetWidth(), h = m.GetHeight();
  const float sx = method == rmCrop ? 1.0f : float(w + 2) / float(nw + 2);
  const float sy = method == rmCrop ? 1.0f : float(h + 2) / float(nh + 2);
  for (int i = 0; i < nh; ++i) {
    const float fy = float(i) * sy;
    int j = int(fy);
    if (j >= h) {
      if (method == rmCrop) continue;
      j = h - 1;
    }
    for (int k = 0; k < nw; ++k) {
      const float fx = float(k) * sx;
      int v = 0;
      if (method == rmNearest) v = m.GetValue(std::min(int(fx), w - 1), j);
      if (method == rmBilinear) v = m.SampleBilinear(fx, fy);
      if (method == rmBicubic) v = m.SampleBicubic(fx, fy);
      if (method == rmCrop) {
        if (int(fx) >= w) continue;
        v = m.GetValue(int(fx), j);
      }
      out[size_t(i) * nw + k] = int16_t(v);
    }
  }
  return out;
}
}  // namespace

TEST(Resample, LargerMapsAgreeWithAPlainReference) {
  SRand(7);
  TTileHeightMap m(61, 47);
  for (int y = 0; y < 47; ++y)
    for (int x = 0; x < 61; ++x) m.SetValue(x, y, Rand() * 2 - 32767);
  m.FillBorder();
  const int sizes[][2] = {{30, 20}, {130, 99}, {61, 47}, {7, 200}};
  for (TResampleMethod method : {rmNearest, rmBilinear, rmBicubic, rmCrop})
    for (const auto& s : sizes) {
      TTileHeightMap r;
      r.Assign(m);
      r.Resize(s[0], s[1], method);
      EXPECT_EQ(Cells(r), ReferenceResize(m, s[0], s[1], method)) << int(method) << " " << s[0] << "x" << s[1];
    }
}

TEST(Resample, ResizeFromAnotherMapEqualsCopyThenResize) {
  // Int16 maps take the fast rows, other cell types the general walk; both read the source only.
  SRand(11);
  for (TElementType type : {etInt16, etUInt8, etFloat}) {
    TTerrainHeightMap source(37, 29);
    for (int y = 0; y < 29; ++y)
      for (int x = 0; x < 37; ++x) source.SetValue(x, y, Rand() % 200);
    source.SetElementType(type);
    source.FillBorder();
    source.SetExtents(500.0f, 400.0f, 0.25f);
    const std::vector<int> before = Cells(source);
    for (TResampleMethod method : {rmNearest, rmBilinear, rmBicubic, rmCrop}) {
      TTerrainHeightMap expected;
      expected.Assign(source);
      Calls = 0;
      expected.Resize(53, 41, method, CountRow);
      const int expectedCalls = Calls;
      TTerrainHeightMap resized(5, 5);
      Calls = 0;
      resized.ResizeFrom(source, 53, 41, method, CountRow);
      EXPECT_EQ(Calls, expectedCalls) << int(type) << " " << int(method);
      EXPECT_EQ(resized.ElementType(), type);
      ASSERT_EQ(resized.GetWidth(), 53);
      ASSERT_EQ(resized.GetHeight(), 41);
      EXPECT_EQ(Cells(resized), Cells(expected)) << int(type) << " " << int(method);
      EXPECT_EQ(resized.Minimum, source.Minimum);
      EXPECT_EQ(resized.Maximum, source.Maximum);
      EXPECT_EQ(resized.Int16Row(-1)[-1], expected.Int16Row(-1)[-1]) << "border refilled";
      EXPECT_FLOAT_EQ(resized.WorldWidth, 500.0f);
      EXPECT_FLOAT_EQ(resized.SpacingX, 500.0f / 53);
      EXPECT_FLOAT_EQ(resized.SpacingY, 500.0f / 53);
      EXPECT_FLOAT_EQ(resized.WorldDepth, 400.0f);  // the depth extent is kept as given
      EXPECT_FLOAT_EQ(resized.HeightScale, 0.25f);
    }
    EXPECT_EQ(Cells(source), before) << "the source is left as it was";
  }
}

TEST(Merge, EachMethodOnSmallMaps) {
  struct Case {
    TMergeMethod method;
    float factor;
    std::vector<int> cells;
  } cases[] = {
      {mmAdd, 1, {32767, -20000, 5, 5}},
      {mmSubtract, 1, {20000, -32767, 9, 5}},
      {mmAverage, 1, {20000, -10000, 2, 2}},
      {mmReplace, 1, {10000, 10000, -2, 0}},
      {mmReplace, 0.5f, {5000, 5000, -1, 0}},
      {mmAdd, 0.5f, {32767, -25000, 6, 5}},
  };
  for (const Case& c : cases) {
    TTileHeightMap a, b;
    SetRows(a, {{30000, -30000}, {7, 5}});
    SetRows(b, {{10000, 10000}, {-2, 0}});
    a.Merge(b, c.method, c.factor);
    EXPECT_EQ(Cells(a), c.cells) << int(c.method) << " " << c.factor;
  }
  TTileHeightMap odd;
  SetRows(odd, {{101}});
  TTileHeightMap one;
  SetRows(one, {{0}});
  one.Merge(odd, mmReplace, 0.5f);
  EXPECT_EQ(one.GetValue(0, 0), 50);

  // Another size: this map is first resized to it bilinearly, then merged.
  TTileHeightMap small, large;
  SetRows(small, {{10, 20}, {30, 40}});
  SetRows(large, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}});
  small.Merge(large, mmAdd, 1);
  EXPECT_EQ(Cells(small), (std::vector<int>{11, 17, 24, 31, 24, 31, 37, 44, 37, 44, 49, 52, 51, 57, 59, 56}));

  // Resampled merge keeps this map's size and samples the other at (W'/W x, H'/H y).
  TTileHeightMap keep;
  SetRows(keep, {{0, 0}, {0, 0}});
  TTileHeightMap other;
  SetRows(other, {{0, 10, 20, 30}, {40, 50, 60, 70}, {80, 90, 100, 110}, {120, 130, 140, 150}});
  keep.MergeResampled(other, mmReplace, 1);
  EXPECT_EQ(Cells(keep), (std::vector<int>{0, 20, 80, 100}));
  TTileHeightMap empty;
  empty.MergeResampled(other, mmAdd, 1);  // nothing to do, no division by zero
  EXPECT_EQ(empty.GetWidth(), 0);
}

namespace {
int Clamp16(long long v) { return int(std::max(-32767LL, std::min(32767LL, v))); }

// One cell of a merge by the rules: s = trunc(factor x other), combined and clamped to 16 bits.
int Combined(TMergeMethod method, int cell, int s) {
  switch (method) {
    case mmReplace: return Clamp16(s);
    case mmAdd: return Clamp16((long long)cell + s);
    case mmSubtract: return Clamp16((long long)cell - s);
    case mmAverage: return Clamp16(((long long)cell + s) / 2);
  }
  return cell;
}

// The bilinear sample of the rules, from the extrapolated cells, in single precision.
int PlainBilinear(const TTileHeightMap& m, float x, float y) {
  const int ix = int(x), iy = int(y);
  const float fx = x - float(ix), fy = y - float(iy);
  auto v = [&](int i, int j) { return float(m.GetValueExtrapolated(i, j)); };
  return int((1 - fy) * ((1 - fx) * v(ix, iy) + fx * v(ix + 1, iy)) + fy * ((1 - fx) * v(ix, iy + 1) + fx * v(ix + 1, iy + 1)));
}

void RandomMap(TTileHeightMap& m, int w, int h, int spread) {
  m.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.Int16Row(y)[x] = int16_t(Rand() % (2 * spread + 1) - spread);
  m.FillBorder();
  m.RecalcMinMax();
}
}  // namespace

TEST(Merge, LargerMapsAgreeWithAPlainReference) {
  SRand(19);
  TTileHeightMap base, same, larger;
  RandomMap(base, 37, 29, 30000);
  RandomMap(same, 37, 29, 30000);
  RandomMap(larger, 52, 41, 20000);
  for (TMergeMethod method : {mmReplace, mmAdd, mmSubtract, mmAverage})
    for (float factor : {1.0f, 0.5f, -1.25f}) {
      // Same size, and another size: this map first resized to the other's (bilinear), then merged.
      for (const TTileHeightMap* other : {&same, &larger}) {
        TTileHeightMap m;
        m.Assign(base);
        m.Merge(*other, method, factor);
        const int w = other->GetWidth(), h = other->GetHeight();
        const std::vector<int> start =
            other == &same ? Cells(base) : ReferenceResize(base, w, h, rmBilinear);
        std::vector<int> expected(start.size());
        // Replace starts as a copy of the other, extremes included; every store only widens them.
        int lo = method == mmReplace ? other->Minimum : base.Minimum;
        int hi = method == mmReplace ? other->Maximum : base.Maximum;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const int o = other->GetValue(x, y);
            int v;
            if (method == mmReplace && factor == 1.0f)
              v = o;
            else if (method == mmReplace)
              v = Clamp16((long long)std::trunc(factor * float(o)));
            else
              v = Combined(method, start[i], int(std::trunc(factor * float(o))));
            expected[i] = v;
            if (!(method == mmReplace && factor == 1.0f)) {
              lo = std::min(lo, v);
              hi = std::max(hi, v);
            }
          }
        const char* which = other == &same ? "same size" : "other size";
        ASSERT_EQ(m.GetWidth(), w) << which;
        EXPECT_EQ(Cells(m), expected) << int(method) << " " << factor << " " << which;
        EXPECT_EQ(m.Minimum, lo) << int(method) << " " << factor << " " << which;
        EXPECT_EQ(m.Maximum, hi) << int(method) << " " << factor << " " << which;
      }
      // Resampled: this map keeps its size and samples the other at (W'/W x, H'/H y).
      TTileHeightMap r;
      r.Assign(base);
      r.MergeResampled(larger, method, factor);
      const float rx = 52.0f / 37.0f, ry = 41.0f / 29.0f;
      std::vector<int> expected;
      for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 37; ++x) {
          const int s = int(std::trunc(factor * float(PlainBilinear(larger, rx * float(x), ry * float(y)))));
          expected.push_back(Combined(method, base.GetValue(x, y), s));
        }
      EXPECT_EQ(r.GetWidth(), 37);
      EXPECT_EQ(Cells(r), expected) << "resampled " << int(method) << " " << factor;
    }
}

TEST(Rects, ClipCopyPaste) {
  TTileHeightMap m(256);
  struct Case {
    TCellRect in;
    bool ok;
    TCellRect out;
  } cases[] = {
      {{-5, 20, 10, 3}, true, {0, 20, 10, 3}},
      {{300, 20, 400, 3}, false, {300, 20, 400, 3}},
      {{-10, 20, -1, 3}, false, {-10, 20, -1, 3}},
      {{5, 300, 10, -4}, true, {5, 256, 10, 0}},
      {{5, -1, 10, -9}, false, {5, -1, 10, -9}},
      // Inverted or empty rectangles keep no cell.
      {{10, 20, 5, 3}, false, {10, 20, 5, 3}},
      {{5, 3, 10, 20}, false, {5, 3, 10, 20}},
      {{7, 20, 7, 3}, false, {7, 20, 7, 3}},
  };
  for (const Case& c : cases) {
    TCellRect r = c.in;
    EXPECT_EQ(m.ClipRect(r), c.ok) << c.in.Left << "," << c.in.Top << "," << c.in.Right << "," << c.in.Bottom;
    EXPECT_EQ(r, c.out);
  }

  TTileHeightMap s;
  SetRows(s, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
  TCellRect r(1, 3, 3, 1);  // columns 1..2, rows 1..2
  auto cut = s.CopyRect(r);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->BlockWidth(), 2);
  EXPECT_EQ(cut->BlockHeight(), 2);
  const int16_t* c = reinterpret_cast<const int16_t*>(cut->Data());
  EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{6, 7, 10, 11}));
  EXPECT_FALSE(s.CopyRect(TCellRect(2, 4, 5, 0)));  // not clipped: refused

  TTileHeightMap t;
  t.Assign(s);
  t.Fill(0);
  t.PasteRect(r.Left, r.Bottom, *cut);
  EXPECT_EQ(Cells(t), (std::vector<int>{0, 0, 0, 0, 0, 6, 7, 0, 0, 10, 11, 0}));
  t.PasteRect(3, 2, *cut);  // hangs over the edge: the rest is dropped
  EXPECT_EQ(Cells(t), (std::vector<int>{0, 0, 0, 0, 0, 6, 7, 0, 0, 10, 11, 6}));
  auto all = s.CopyRect(TCellRect(0, 3, 4, 0));
  t.PasteRect(0, 0, *all);
  EXPECT_EQ(Cells(t), Cells(s));
}

TEST(Rects, MovedAndRotatedSelections) {
  TTileHeightMap m;
  SetRows(m, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
  TSelectionMask mask(4, 4);
  mask.SelectCell(0, 0);
  mask.SelectCell(1, 1);
  // Source: the top-left 2 x 2, moved by (2, 1) onto columns 2..3, rows 1..2.
  auto moved = m.CopySelectedArea(TAreaRect(2, 1, 4, 3), &mask, TAreaRect(0, 0, 2, 2), 2, 1);
  ASSERT_TRUE(moved);
  const int16_t* c = reinterpret_cast<const int16_t*>(moved->Data());
  EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{1, 8, 11, 6}));
  auto all = m.CopySelectedArea(TAreaRect(2, 1, 4, 3), nullptr, TAreaRect(0, 0, 2, 2), 2, 1);
  c = reinterpret_cast<const int16_t*>(all->Data());
  EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{1, 2, 5, 6}));

  // A half turn about (1.5, 1.5) takes each cell (j, i) from the nearest cell to (3 - j, 3 - i).
  TAreaRect target(-2, 0, 9, 4);
  auto turned = m.RotateSelectedArea(target, nullptr, 0, 0, 180, TVector2d(1.5f, 1.5f));
  ASSERT_TRUE(turned);
  EXPECT_EQ(target, TAreaRect(0, 0, 4, 4));
  c = reinterpret_cast<const int16_t*>(turned->Data());
  EXPECT_EQ(std::vector<int>(c, c + 16), (std::vector<int>{16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  TSelectionMask one(4, 4);
  one.SelectCell(1, 1);
  TAreaRect t2(0, 0, 4, 4);
  auto partial = m.RotateSelectedArea(t2, &one, 1, 0, 180, TVector2d(1.5f, 1.5f));
  c = reinterpret_cast<const int16_t*>(partial->Data());
  // Only (1, 1) is selected; with the offset (1, 0) it takes (3 - 0, 3 - 1) = (3, 2).
  EXPECT_EQ(std::vector<int>(c, c + 16), (std::vector<int>{1, 2, 3, 4, 5, 12, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  TAreaRect outside(10, 10, 20, 20);
  EXPECT_FALSE(m.RotateSelectedArea(outside, nullptr, 0, 0, 30, TVector2d(0, 0)));
  EXPECT_FALSE(outside.Set);
}
