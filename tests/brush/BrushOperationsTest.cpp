#include <gtest/gtest.h>

#include <vector>

#include "foundation/Random.h"
#include "foundation/brush/BrushBitmap.h"
#include "foundation/brush/Filter.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "tests/heightmap/HeightMapTestSupport.h"

namespace {

void Flat(TTileHeightMap& map, int width, int height, int value) {
  map.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) map.Int16Row(y)[x] = int16_t(value);
  map.FillBorder();
  map.RecalcMinMax();
}

TEST(BrushOperations, AddFlatBrushAtCentreEdgeAndInsideSelection) {
  TBrushBitmap brush(3);
  brush.MakeFlatBrush(7);
  TTileHeightMap map;
  Flat(map, 4, 4, 0);
  map.AddBrush(brush, nullptr, 1, 1);
  EXPECT_EQ(Grid(map), (TRows{{7, 7, 7, 0}, {7, 7, 7, 0}, {7, 7, 7, 0}, {0, 0, 0, 0}}));
  EXPECT_EQ(map.Maximum, 7);

  // Centred on the corner: only the quarter inside the map changes.
  Flat(map, 4, 4, 0);
  map.AddBrush(brush, nullptr, 0, 0);
  map.AddBrush(brush, nullptr, 3, 3);
  EXPECT_EQ(Grid(map), (TRows{{7, 7, 0, 0}, {7, 7, 0, 0}, {0, 0, 7, 7}, {0, 0, 7, 7}}));

  // Cells outside the selection never change.
  Flat(map, 4, 4, 0);
  TSelectionMask mask(4, 4);
  mask.SelectCell(1, 1);
  mask.SelectCell(2, 0);
  map.AddBrush(brush, &mask, 1, 1);
  EXPECT_EQ(Grid(map), (TRows{{0, 0, 7, 0}, {0, 7, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
}

TEST(BrushOperations, AddSaturates) {
  const struct {
    int Cell, Weight, Expected;
  } cases[] = {{32000, 1000, 32767}, {-32000, -1000, -32767}, {100, -50, 50}};
  for (const auto& c : cases) {
    TTileHeightMap map;
    Flat(map, 1, 1, c.Cell);
    TBrushBitmap brush(1);
    brush.MakeFlatBrush(c.Weight);
    map.AddBrush(brush, nullptr, 0, 0);
    EXPECT_EQ(map.GetValue(0, 0), c.Expected) << c.Cell << " + " << c.Weight;
  }
}

TEST(BrushOperations, BuildToHeightNeverPassesTarget) {
  const struct {
    int Height, Weight, Cell, Expected;
  } cases[] = {{500, 100, 0, 600}, {500, 100, 700, 700}, {500, -100, 700, 400}, {500, -100, 300, 300},
               {32767, 100, 0, 32767}, {500, 0, 0, 0}};
  for (const auto& c : cases) {
    TTileHeightMap map;
    Flat(map, 1, 1, c.Cell);
    TBrushBitmap brush(1);
    brush.MakeFlatBrush(c.Weight);
    map.BuildToHeight(brush, nullptr, float(c.Height), 0, 0);
    EXPECT_EQ(map.GetValue(0, 0), c.Expected) << "height " << c.Height << " weight " << c.Weight << " cell " << c.Cell;
    // A repeated stroke changes nothing more.
    map.BuildToHeight(brush, nullptr, float(c.Height), 0, 0);
    EXPECT_EQ(map.GetValue(0, 0), c.Expected);
  }
}

TEST(BrushOperations, SetToBrushLevelsTheDiscOnly) {
  TTileHeightMap map;
  Flat(map, 5, 5, 9);
  TBrushBitmap brush(5);
  brush.MakeFlatBrush(0);
  map.SetToBrush(brush, nullptr, 2, 2);
  EXPECT_EQ(Grid(map), (TRows{{9, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {9, 0, 0, 0, 0}}));
}

TEST(BrushOperations, NoiseDrawsFromTheSharedGenerator) {
  TTileHeightMap map;
  Flat(map, 3, 1, 100);
  TBrushBitmap brush(3);
  brush.MakeDisc(3);
  SRand(1234);
  map.AddNoise(brush, nullptr, 1, 0);
  TRandom expected(1234);
  // Only the middle brush row lies on the map; its three cells draw in order.
  for (int x = 0; x < 3; ++x) EXPECT_EQ(map.GetValue(x, 0), 100 + expected.Next() % 6 - 3) << x;

  // Strength 0 changes nothing.
  Flat(map, 3, 1, 100);
  brush.MakeDisc(0);
  map.AddNoise(brush, nullptr, 1, 0);
  EXPECT_EQ(Grid(map), (TRows{{100, 100, 100}}));
}

TEST(BrushOperations, SmoothSpikeTakesMeansOfTheUnchangedMap) {
  TTileHeightMap map;
  Flat(map, 5, 5, 0);
  map.Int16Row(2)[2] = 900;
  TBrushBitmap brush(3);
  brush.MakeFlatBrush(1);
  TBoxFilter filter(1, 1.0f);
  map.SmoothBrush(brush, filter, nullptr, 2, 2);
  EXPECT_EQ(Grid(map), (TRows{{0, 0, 0, 0, 0},
                              {0, 100, 100, 100, 0},
                              {0, 100, 100, 100, 0},
                              {0, 100, 100, 100, 0},
                              {0, 0, 0, 0, 0}}));

  // At the corner the kernel's cells off the map are left out with their weights.
  Flat(map, 3, 3, 0);
  map.Int16Row(0)[0] = 900;
  TBrushBitmap point(1);
  point.MakeDisc(1);
  map.SmoothBrush(point, filter, nullptr, 0, 0);
  EXPECT_EQ(map.GetValue(0, 0), 225);
}

TEST(BrushOperations, SharpenPushesAwayFromTheMean) {
  TTileHeightMap map;
  Flat(map, 5, 5, 40);
  TBrushBitmap brush(3);
  brush.MakeFlatBrush(1);
  TBoxFilter filter(1, 1.0f);
  map.SharpenBrush(brush, filter, nullptr, 2, 2);
  EXPECT_EQ(map.GetValue(2, 2), 40);  // a flat map stays flat

  Flat(map, 5, 5, 0);
  map.Int16Row(2)[2] = 900;
  map.SharpenBrush(brush, filter, nullptr, 2, 2);
  // 900 + (900 - 100) / 10 at the spike, 0 + (0 - 100) / 10 around it.
  EXPECT_EQ(Grid(map), (TRows{{0, 0, 0, 0, 0},
                              {0, -10, -10, -10, 0},
                              {0, -10, 980, -10, 0},
                              {0, -10, -10, -10, 0},
                              {0, 0, 0, 0, 0}}));
  Flat(map, 3, 3, -32700);
  map.Int16Row(1)[1] = 32767;
  map.SharpenBrush(brush, filter, nullptr, 1, 1);
  EXPECT_EQ(map.GetValue(1, 1), 32767);
  EXPECT_EQ(map.GetValue(0, 0), -32767);
}

TEST(BrushOperations, BoxFilterAndMeans) {
  TBoxFilter weak(1, 0.0f);
  EXPECT_FLOAT_EQ(weak.Weight(0, 0), 1.0f);
  EXPECT_FLOAT_EQ(weak.Weight(-1, -1), 0.001f);
  EXPECT_FLOAT_EQ(weak.Weight(1, 0), 0.001f);
  TBoxFilter half(1, 0.5f);
  TTileHeightMap map;
  SetRows(map, {{0, 0, 0}, {0, 100, 0}, {0, 0, 80}});
  EXPECT_FLOAT_EQ(half.Weight(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(map.FilterValue(half, 1, 1), (100 + 0.5f * 80) / 5.0f);
  EXPECT_FLOAT_EQ(map.FilterValue(half, 2, 2), (80 + 0.5f * 100) / 2.5f);

  const struct {
    float Value;
    int Int16, UInt16;
  } clamps[] = {{-40000.5f, -32767, 0}, {-1.9f, -1, 0}, {1.9f, 1, 1}, {40000.5f, 32767, 40000}, {70000, 32767, 65535}};
  for (const auto& c : clamps) {
    EXPECT_EQ(ClampToInt16(c.Value), c.Int16) << c.Value;
    EXPECT_EQ(ClampToUInt16(c.Value), c.UInt16) << c.Value;
  }
}

TEST(BrushOperations, ApplyFilterOverTheWholeMapKeepsExtremes) {
  TTerrainHeightMap map(3, 3);
  map.Int16Row(1)[1] = 900;
  map.RecalcMinMax();
  TBoxFilter filter(1, 1.0f);
  map.ApplyFilter(filter, nullptr);
  EXPECT_EQ(Grid(map), (TRows{{225, 150, 225}, {150, 100, 150}, {225, 150, 225}}));
  EXPECT_EQ(map.Maximum, 900);
  EXPECT_EQ(map.Minimum, 0);

  TTerrainHeightMap masked(3, 3);
  masked.Int16Row(1)[1] = 900;
  TSelectionMask mask(3, 3);
  mask.SelectCell(0, 0);
  masked.ApplyFilter(filter, &mask);
  EXPECT_EQ(Grid(masked), (TRows{{225, 0, 0}, {0, 900, 0}, {0, 0, 0}}));
}

TEST(BrushOperations, RampRisesAlongTheStrip) {
  TTileHeightMap map;
  Flat(map, 16, 56, 0);
  map.Int16Row(50)[10] = 400;
  TCellRect rect;
  map.DrawRamp(5, 0, nullptr, TVector2d(10, 10), TVector2d(10, 50), rect);
  EXPECT_EQ(rect, TCellRect(7, 51, 13, 10));
  for (int y = 0; y < 56; ++y)
    for (int x = 0; x < 16; ++x) {
      int expected = (x >= 7 && x <= 12 && y >= 10 && y <= 50) ? 10 * (y - 10) : 0;
      ASSERT_EQ(map.GetValue(x, y), expected) << x << ", " << y;
    }

  // The adjustment raises both ends.
  Flat(map, 16, 56, 0);
  map.DrawRamp(3, 25, nullptr, TVector2d(2, 3), TVector2d(12, 3), rect);
  EXPECT_EQ(map.GetValue(7, 3), 25);
  EXPECT_EQ(map.GetValue(7, 5), 0);
}

// The rectangle a ramp reports is the undo rectangle of a line: it holds every cell the fill
// changed, also where the fill's edges, stepped in floats, reach a column beyond the corners'
// bounds (the line from (20.4, 10.6) to (120, 31) of width 10 writes cell (18, 15)), and for
// slanted lines of every width and direction.
TEST(BrushOperations, ARampsRectangleHoldsEveryCellItChanged) {
  TTileHeightMap map;
  TRandom random(1);
  auto check = [&](int32_t width, TVector2d a, TVector2d b) {
    for (int y = 0; y < 129; ++y)
      for (int x = 0; x < 300; ++x) map.Int16Row(y)[x] = int16_t((x * 37 + y * 101) % 4000);
    const std::vector<int16_t> before(map.Int16Row(0) - 1, map.Int16Row(128) + 301);
    TCellRect rect;
    map.DrawRamp(width, 0, nullptr, a, b, rect);
    for (int y = 0; y < 129; ++y)
      for (int x = 0; x < 300; ++x) {
        const bool inside = x >= rect.Left && x < rect.Right && y >= rect.Bottom && y < rect.Top;
        if (!inside && map.Int16Row(y)[x] != before[size_t(y) * 302 + size_t(x) + 1])
          return ::testing::AssertionFailure() << "cell (" << x << ", " << y << ") changed outside the rectangle of the line "
                                               << a.x << ", " << a.y << " to " << b.x << ", " << b.y << " width " << width;
      }
    return ::testing::AssertionSuccess();
  };
  Flat(map, 300, 129, 0);
  EXPECT_TRUE(check(10, TVector2d(20.4f, 10.6f), TVector2d(120, 31)));
  for (int i = 0; i < 211; ++i) {
    const TVector2d a(float(random.Next() % 30000) / 100, float(random.Next() % 12900) / 100);
    const TVector2d b(float(random.Next() % 30000) / 100, float(random.Next() % 12900) / 100);
    ASSERT_TRUE(check(1 + random.Next() % 20, a, b));
  }
}

TEST(BrushOperations, RampOffTheMapDrawsOnlyItsInsidePart) {
  TTileHeightMap map;
  Flat(map, 8, 8, 5);
  TCellRect rect;
  // Wholly outside: nothing drawn, nothing read.
  map.DrawRamp(3, 0, nullptr, TVector2d(-20, -20), TVector2d(-5, -30), rect);
  EXPECT_EQ(rect.Width(), 0);
  EXPECT_EQ(map.Maximum, 5);
  EXPECT_EQ(map.Minimum, 5);
  for (int v : Cells(map)) EXPECT_EQ(v, 5);

  // Partly outside: the end beyond the map reads the nearest cell inside.
  map.Int16Row(7)[3] = 70;
  map.DrawRamp(3, 0, nullptr, TVector2d(3, 0), TVector2d(3, 100), rect);
  // The cells written, all inside the map: rows 0 to 7.
  EXPECT_EQ(rect, TCellRect(1, 8, 5, 0));
  EXPECT_EQ(map.GetValue(3, 0), 5);
  EXPECT_EQ(map.GetValue(3, 7), 61);  // 70 - (70 - 5) / 8 on the last row inside
  EXPECT_EQ(map.GetValue(0, 4), 5);

  // A zero-length segment changes at most the cells around its point.
  Flat(map, 8, 8, 0);
  map.Int16Row(4)[4] = 30;
  map.DrawRamp(3, 0, nullptr, TVector2d(4, 4), TVector2d(4, 4), rect);
  EXPECT_EQ(Grid(map)[4], (std::vector<int>{0, 0, 30, 30, 30, 30, 0, 0}));
}

}  // namespace
