// The mask build without a window: the cell walk of a line segment, the degenerate groups, and
// "Copy height" taking the heights of the very cells it stamps.
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "foundation/brush/BrushBitmap.h"
#include "foundation/brush/Filter.h"
#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/PolygonFill.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "tools/MaskBuild.h"

namespace {

using TCells = std::vector<std::pair<int, int>>;

TCells Walk(int x0, int y0, int x1, int y1) {
  TCells out;
  WalkMaskSegment(x0, y0, x1, y1, [&](int32_t x, int32_t y) { out.push_back({x, y}); });
  return out;
}

// Each cell its own height, no two neighbours alike.
struct Ramp : TTileHeightMap {
  Ramp(int w, int h) : TTileHeightMap(w, h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetValue(x, y, 2 * x + 3 * y);
    RecalcMinMax();
  }
};

std::unique_ptr<TMaskPointGroup> Line(std::vector<TVector2d> points, int width, uint8_t mode, int height, int adjust) {
  auto g = std::make_unique<TMaskPointGroup>(false);
  for (const TVector2d& p : points) g->Add(new TVector2d(p));
  g->LineThickness = int16_t(width);
  g->Mode = mode;
  g->AbsoluteHeight = int16_t(height);
  g->HeightAdjustment = int16_t(adjust);
  return g;
}

bool SameCells(const TTileHeightMap& a, const TTileHeightMap& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x)
      if (a.GetValue(x, y) != b.GetValue(x, y)) return false;
  return true;
}

TEST(MaskBuild, SegmentWalkSteppsAlongTheLongerAxisFromTheLowerEnd) {
  struct TCase {
    int x0, y0, x1, y1;
    TCells cells;
  } cases[] = {
      // Both ends in one cell: one stamp, no division by zero.
      {3, 4, 3, 4, {{3, 4}}},
      // The minor coordinate rounds: 0, 0.75, 1.5, 2.25, 3.
      {0, 0, 4, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}}},
      // Drawn backwards: the same cells, from the end with the smaller x.
      {4, 3, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}}},
      // y leads when it differs more; 0.5 rounds up (truncation after adding 0.5).
      {5, 0, 6, 2, {{5, 0}, {6, 1}, {6, 2}}},
      // A negative slope: 2 - k / 2 gives 2, 2, 1 (1.5 + 0.5 truncates to 2).
      {0, 2, 4, 0, {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 0}}},
      // A tie of the two differences walks along x.
      {0, 0, 2, -2, {{0, 0}, {1, -1}, {2, -2}}},
  };
  for (const TCase& c : cases) EXPECT_EQ(Walk(c.x0, c.y0, c.x1, c.y1), c.cells) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
}

TEST(MaskBuild, DegenerateGroupsAndTheirStamps) {
  const Ramp source(16, 16);
  TTileHeightMap mask(16, 16);
  mask.Fill(5);

  // A line of one point, and a closed shape that never moved, draw nothing.
  TMaskPointGroupList onePoint;
  onePoint.Add(Line({{3, 3}}, 5, 0, 900, 0).release());
  auto shape = std::make_unique<TMaskPointGroup>(true);
  shape->Add(new TVector2d(7, 7));
  shape->Close();
  onePoint.Add(shape.release());
  EXPECT_TRUE(SameCells(*BuildMask(mask, source, onePoint, false), mask));

  // Two points in one cell stamp the 1-cell brush there once: exactly that cell changes.
  TMaskPointGroupList sameCell;
  sameCell.Add(Line({{3.2f, 4.7f}, {3.9f, 4.1f}}, 1, 0, 900, 0).release());
  std::unique_ptr<TTerrainHeightMap> built = BuildMask(mask, source, sameCell, false);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(built->GetValue(x, y), x == 3 && y == 4 ? 900 : 5) << x << "," << y;
  EXPECT_EQ(built->Maximum, 900);
  EXPECT_EQ(built->Minimum, 5);
  // The border comes with the mask's cells.
  EXPECT_EQ(built->Int16Row(-1)[-1], 5);
  EXPECT_EQ(built->Int16Row(16)[16], 5);
  EXPECT_EQ(built->Int16Row(4)[-1], 5);
}

TEST(MaskBuild, CopyHeightTakesTheCellItStamps) {
  const Ramp source(16, 16);
  TTileHeightMap mask(16, 16);
  mask.Fill(-1);
  TMaskPointGroupList groups;
  // On this segment half the steps round the minor coordinate up: each must still copy its own
  // cell (plus the adjustment), never the cell beside it.
  groups.Add(Line({{1, 1}, {9, 6}, {9.5f, 13.2f}}, 1, 1, 0, 4).release());
  std::unique_ptr<TTerrainHeightMap> built = BuildMask(mask, source, groups, false);
  TCells stamped = Walk(1, 1, 9, 6);
  for (auto c : Walk(9, 6, 9, 13)) stamped.push_back(c);
  for (auto [x, y] : stamped) EXPECT_EQ(built->GetValue(x, y), source.GetValue(x, y) + 4) << x << "," << y;
  int changed = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) changed += built->GetValue(x, y) != -1;
  EXPECT_EQ(changed, 9 + 7);  // the corner cell is stamped twice
}

TEST(MaskBuild, FarPointsAreClampedAndStampsOffTheMapAreSkipped) {
  const Ramp source(8, 8);
  TTileHeightMap mask(8, 8);
  TMaskPointGroupList groups;
  // A damaged point far away: the walk covers only what could reach the map.
  groups.Add(Line({{-1e30f, 2}, {3, 2}}, 3, 0, 50, 0).release());
  std::unique_ptr<TTerrainHeightMap> built = BuildMask(mask, source, groups, false);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(built->GetValue(x, 2), x <= 4 ? 50 : 0) << x;
  EXPECT_EQ(MaskCellOf(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(MaskCellOf(-2.7f), -2);
}

}  // namespace

namespace {

// The groups drawn cell by cell through the brush and polygon primitives: the brush samples the
// source at the stamped cell ("Copy height") and is set there; a closed group is a polygon.
void PrimitiveBuild(TTileHeightMap& map, const TTileHeightMap& source, const TMaskPointGroupList& groups) {
  for (int32_t g = 0; g < groups.Count(); ++g) {
    const TMaskPointGroup& group = *groups.MaskGroups(g);
    if (group.Count() < 2) continue;
    if (group.Filled) {
      TPolyInfo polygon;
      for (int32_t i = 0; i + 1 < group.Count(); ++i)
        polygon.AddPoint(group.Points(i)->x, group.Points(i)->y, group.Mode ? 0.0f : float(group.AbsoluteHeight));
      polygon.Fill(map, nullptr, group.Mode ? &source : nullptr);
      continue;
    }
    TBrushBitmap brush(group.LineThickness);
    brush.MakeFlatBrush(group.AbsoluteHeight);
    for (int32_t i = 0; i + 1 < group.Count(); ++i)
      WalkMaskSegment(int32_t(group.Points(i)->x), int32_t(group.Points(i)->y), int32_t(group.Points(i + 1)->x),
                      int32_t(group.Points(i + 1)->y), [&](int32_t x, int32_t y) {
                        if (group.Mode) brush.SampleHeightMap(source, x, y, group.HeightAdjustment);
                        map.SetToBrush(brush, nullptr, x, y);
                      });
  }
}

// The row-at-a-time stamps give exactly the cells of the brush primitives.
TEST(MaskBuild, RowsAreWrittenAsTheBrushAndPolygonPrimitivesWouldWriteThem) {
  const Ramp source(40, 30);
  uint32_t seed = 12345;
  auto next = [&seed](float lo, float hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * float((seed >> 8) & 0xFFFF) / 65535.0f;
  };
  for (int round = 0; round < 12; ++round) {
    TMaskPointGroupList groups;
    for (int g = 0; g < 4; ++g) {
      const bool filled = false;
      auto group = std::make_unique<TMaskPointGroup>(filled);
      const int n = 2 + int(next(0, 5));
      for (int i = 0; i < n; ++i) group->Add(new TVector2d(next(-6, 46), next(-6, 36)));
      if (filled) group->Close();
      group->LineThickness = int16_t(1 + int(next(0, 9)));
      group->Mode = uint8_t(next(0, 2) >= 1 ? 1 : 0);
      group->AbsoluteHeight = int16_t(next(0, 900));
      group->HeightAdjustment = int16_t(next(-300, 300));
      groups.Add(group.release());
    }
    TTileHeightMap mask16(40, 30);
    mask16.Fill(-7);
    std::unique_ptr<TTerrainHeightMap> fast = BuildMask(mask16, source, groups, false);
    TTileHeightMap general(40, 30);
    general.Fill(-7);
    PrimitiveBuild(general, source, groups);
    general.RecalcMinMax();
    int wrong = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) wrong += fast->GetValue(x, y) != general.GetValue(x, y);
    EXPECT_EQ(wrong, 0) << "round " << round;
    EXPECT_EQ(fast->Minimum, general.Minimum);
    EXPECT_EQ(fast->Maximum, general.Maximum);
  }
}

}  // namespace

namespace {

// Smooth Result filters the whole map once with the 3 x 3 box of strength 1, cell for cell as the
// map's own filter does, edges and corners included.
TEST(MaskBuild, SmoothResultIsTheBoxFilterOfTheMap) {
  for (auto [w, h] : {std::pair{37, 23}, std::pair{1, 5}, std::pair{6, 1}, std::pair{2, 2}}) {
    TTileHeightMap mask(w, h);
    uint32_t seed = uint32_t(w * 131 + h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        seed = seed * 1103515245u + 12345u;
        mask.SetValue(x, y, int32_t((seed >> 9) % 65535) - 32767);
      }
    mask.RecalcMinMax();
    TMaskPointGroupList none;
    std::unique_ptr<TTerrainHeightMap> smoothed = BuildMask(mask, mask, none, true);
    TTerrainHeightMap expected;
    expected.TTileHeightMap::Assign(mask);
    expected.ApplyFilter(TBoxFilter(1, 1.0f), nullptr);
    expected.RecalcMinMax();
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) wrong += smoothed->GetValue(x, y) != expected.GetValue(x, y);
    EXPECT_EQ(wrong, 0) << w << " x " << h;
    EXPECT_EQ(smoothed->Minimum, expected.Minimum);
    EXPECT_EQ(smoothed->Maximum, expected.Maximum);
  }
}

}  // namespace
