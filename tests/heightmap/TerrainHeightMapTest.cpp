#include <gtest/gtest.h>

#include <cmath>

#include "HeightMapTestSupport.h"
#include "foundation/Random.h"
#include "foundation/heightmap/CellGradient.h"
#include "foundation/heightmap/TerrainHeightMap.h"

namespace {
void ExpectNear(const TVector3d& a, const TVector3d& b, float eps = 1e-6f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(TerrainHeightMap, ExtentsAndSpacings) {
  TTerrainHeightMap d;
  EXPECT_EQ(d.WorldWidth, 100.0f);
  EXPECT_EQ(d.WorldDepth, 100.0f);
  EXPECT_EQ(d.SpacingX, 1.0f);
  EXPECT_EQ(d.HeightScale, 1.0f);
  TTerrainHeightMap m(256);
  EXPECT_EQ(m.SpacingX, 1.0f);  // until extents or a resize set them
  m.SetExtents(4000, 4000, 0.04f);
  EXPECT_EQ(m.SpacingX, 15.625f);
  EXPECT_EQ(m.SpacingY, 15.625f);
  TTerrainHeightMap r(256);
  r.Resize(512, 128, rmNearest);
  EXPECT_EQ(r.SpacingX, 100.0f / 512);
  EXPECT_EQ(r.SpacingY, 100.0f / 512);  // square cells: rows spaced as the columns
  d.SetExtents(50, 50, 2);  // no cells: spacings stay, no division by zero
  EXPECT_EQ(d.SpacingX, 1.0f);
  TTerrainHeightMap copy;
  copy.Assign(m);
  EXPECT_EQ(copy.SpacingY, 15.625f);
  EXPECT_EQ(copy.HeightScale, 0.04f);
  m.SetValue(3, 4, 100);
  EXPECT_FLOAT_EQ(m.GetScaledValue(3, 4), 4.0f);
}

TEST(TerrainHeightMap, NormalsAndInterpolation) {
  TTerrainHeightMap flat(8);
  ExpectNear(flat.GetNormal(3, 3), TVector3d(0, 1, 0));
  TTerrainHeightMap ramp(5, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) ramp.SetValue(x, y, x);
  ramp.FillBorder();
  const float r5 = std::sqrt(5.0f);
  ExpectNear(ramp.GetNormal(2, 1), TVector3d(-2 / r5, 1 / r5, 0));
  ExpectNear(ramp.GetNormal(0, 0), TVector3d(-2 / r5, 1 / r5, 0));  // doubled one-sided at the edge
  ExpectNear(ramp.GetNormal(4, 3), TVector3d(-2 / r5, 1 / r5, 0));
  ramp.SetExtents(10, 4, 3);  // square cells of 2 whatever the depth extent, height scale 3
  const float r40 = std::sqrt(40.0f);
  ExpectNear(ramp.GetNormal(2, 2), TVector3d(-6 / r40, 2 / r40, 0));
  // A long map's rows are as far apart as its columns, whatever its depth extent: a rise of 1 a
  // row tilts the normal as a rise of 1 a column does (the depth extent over the rows, cells of 4
  // deep, would give (0, 2, -1) / sqrt 5).
  TTerrainHeightMap rows(8, 4), columns(8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      rows.SetValue(x, y, y);
      columns.SetValue(x, y, x);
    }
  for (TTerrainHeightMap* m : {&rows, &columns}) {
    m->FillBorder();
    m->SetExtents(16, 16, 1);
  }
  const float h = std::sqrt(0.5f);
  ExpectNear(columns.GetNormal(3, 1), TVector3d(-h, h, 0));
  ExpectNear(rows.GetNormal(3, 1), TVector3d(0, h, -h));
  ExpectNear(rows.InterpolateNormal(0.5f, 0.5f), TVector3d(0, h, -h));

  TTerrainHeightMap bumpy;
  SetRows(bumpy, {{0, 5, 1}, {7, 2, 9}, {3, 8, 4}});
  const TVector3d first = bumpy.InterpolateNormal(0, 0), last = bumpy.InterpolateNormal(1, 1);
  ExpectNear(first, bumpy.GetNormal(0, 0));
  ExpectNear(last, bumpy.GetNormal(2, 2));
  const TVector3d mid = bumpy.InterpolateNormal(0.25f, 0.5f);  // (0.5, 1): half of (0,1) and (1,1)
  ExpectNear(mid, (bumpy.GetNormal(0, 1) + bumpy.GetNormal(1, 1)) * 0.5f);
  // Beyond 0..1 the position stays on the map's edge.
  ExpectNear(bumpy.InterpolateNormal(-3, 0.5f), bumpy.InterpolateNormal(0, 0.5f));
  ExpectNear(bumpy.InterpolateNormal(40, 7), last);
  ExpectNear(TTerrainHeightMap().InterpolateNormal(0.5f, 0.5f), TVector3d(0, 1, 0));

  bumpy.HeightScale = 2;
  EXPECT_FLOAT_EQ(bumpy.InterpolateHeight(0, 0), 0);
  EXPECT_FLOAT_EQ(bumpy.InterpolateHeight(1, 1), 8);
  EXPECT_FLOAT_EQ(bumpy.InterpolateHeight(0.5f, 0.25f), (0.5f * 5 + 0.5f * 2) * 2);
}

// Every normal comes from one formula: the differences across the cell (central inside, one-sided
// and doubled on the edges and corners) through the map's factors. GetNormal, the gradient read
// from int16 rows and the hand-computed differences agree exactly, for the plain map and the
// terrain map with its spacings and height scale.
TEST(TerrainHeightMap, NormalsAtCornersEdgesAndInteriorShareOneFormula) {
  TTerrainHeightMap terrain;
  SetRows(terrain, {{1, 4, 9, 16}, {2, 7, 3, 11}, {5, 0, 8, 6}});
  terrain.SetExtents(8, 6, 0.5f);  // spacings 2 and 2: the normal is (dx, 4, dy) normalised
  TTileHeightMap plain;
  SetRows(plain, {{1, 4, 9, 16}, {2, 7, 3, 11}, {5, 0, 8, 6}});
  TTerrainHeightMap line;  // one cell wide: no difference across
  SetRows(line, {{3}, {8}, {1}});
  line.SetExtents(2, 6, 0.5f);
  struct TCase {
    const char* Where;
    const TTileHeightMap* Map;
    int X, Y;
    float Dx, Dy;
  } cases[] = {
      {"top left", &terrain, 0, 0, 2 - 8, 2 - 4},      {"top edge", &terrain, 1, 0, 1 - 9, 8 - 14},
      {"top right", &terrain, 3, 0, 18 - 32, 32 - 22}, {"left edge", &terrain, 0, 1, 4 - 14, 1 - 5},
      {"interior", &terrain, 1, 1, 2 - 3, 4 - 0},      {"interior", &terrain, 2, 1, 7 - 11, 9 - 8},
      {"right edge", &terrain, 3, 1, 6 - 22, 16 - 6},  {"bottom left", &terrain, 0, 2, 10 - 0, 4 - 10},
      {"bottom edge", &terrain, 2, 2, 0 - 6, 6 - 16},  {"bottom right", &terrain, 3, 2, 16 - 12, 22 - 12},
      {"plain corner", &plain, 3, 0, 18 - 32, 32 - 22}, {"plain interior", &plain, 1, 1, 2 - 3, 4 - 0},
      {"one wide, top", &line, 0, 0, 0, 6 - 16},       {"one wide, middle", &line, 0, 1, 0, 3 - 1},
      {"one wide, bottom", &line, 0, 2, 0, 16 - 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Where);
    const TTileHeightMap& map = *c.Map;
    const int w = map.GetWidth(), h = map.GetHeight();
    float dx = 0, dy = 0;
    Int16CellGradient(map.Int16Row(c.Y - 1), map.Int16Row(c.Y), map.Int16Row(c.Y + 1), c.X, c.Y, w, h, dx, dy);
    EXPECT_EQ(dx, c.Dx);
    EXPECT_EQ(dy, c.Dy);
    const TVector3d n = map.GetNormal(c.X, c.Y);
    EXPECT_EQ(n, map.NormalFactors().Normal(c.Dx, c.Dy));
    EXPECT_EQ(n, map.NormalFromGradient(c.Dx, c.Dy));
    if (&map != &plain) {
      const float length = std::sqrt(c.Dx * c.Dx + 16 + c.Dy * c.Dy);
      ExpectNear(n, TVector3d(c.Dx / length, 4 / length, c.Dy / length));
    }
  }
}

TEST(TerrainHeightMap, NormalMap) {
  TTerrainHeightMap flat(6, 4);
  TNormalMap n(flat, 1, 100);
  EXPECT_EQ(n.StoredWidth(), 8);
  for (int y = -1; y <= 4; ++y)
    for (int x = -1; x <= 6; ++x) {
      TVector3d v;
      EXPECT_EQ(n.GetNormal(x, y, v), 0.0f) << x << "," << y;
      EXPECT_EQ(v, TVector3d(0, 1, 0));
    }

  // A slope of 45 degrees: rising c per cell with c = 100 / 5 = 20 world units per cell, so
  // central differences give -2c in x.
  TTerrainHeightMap ramp(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) ramp.SetValue(x, y, 20 * x);
  ramp.FillBorder();
  TNormalMap r(ramp, 0.5f, 100);  // height scale 0.5: 10 units per cell, half the spacing
  TVector3d v;
  // dx = -20, c = 20: n = (-400, 400, 0) -> 45 degrees.
  EXPECT_NEAR(r.GetNormal(2, 1, v), 45.0f, 1e-4);
  ExpectNear(v, TVector3d(-std::sqrt(0.5f), std::sqrt(0.5f), 0));
  // The border column x = -1 repeats the edge cell: 2 s(-1) - 2 s(0) = 0 in x.
  EXPECT_NEAR(r.GetNormal(-1, 1, v), 0.0f, 1e-4);
  EXPECT_NEAR(r.GetNormal(0, 1, v), 45.0f, 1e-4);
  EXPECT_NEAR(r.GetNormal(5, 1, v), 0.0f, 1e-4);

  // The fast interior rows agree with the cell-by-cell computation everywhere.
  SRand(3);
  TTileHeightMap rough(9, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) rough.SetValue(x, y, Rand() - 16384);
  rough.FillBorder();
  TNormalMap fast(rough, 0.3f, 50);
  TNormalMap copy(fast);
  TNormalMap cells(fast);
  for (int y = -1; y <= 7; ++y)
    for (int x = -1; x <= 9; ++x) cells.ComputeCell(rough, x, y);
  for (int y = -1; y <= 7; ++y)
    for (int x = -1; x <= 9; ++x) {
      TVector3d a, b, c;
      EXPECT_EQ(fast.GetNormal(x, y, a), cells.GetNormal(x, y, b));
      EXPECT_EQ(a, b);
      EXPECT_EQ(copy.GetNormal(x, y, c), fast.GetNormal(x, y, a));
      EXPECT_EQ(c, a);
    }
}
