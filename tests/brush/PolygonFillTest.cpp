#include <gtest/gtest.h>

#include <vector>

#include "foundation/heightmap/PolygonFill.h"
#include "foundation/heightmap/SelectionMask.h"
#include "tests/heightmap/HeightMapTestSupport.h"

namespace {

struct TFillCase {
  const char* Name;
  std::vector<TPolyPoint> Points;
  TRows Expected;  // 5 x 5 map, zero before the fill
};

TEST(PolygonFill, ShapesOnAFiveByFiveMap) {
  const TFillCase cases[] = {
      // Both borders of an integer rectangle are filled.
      {"rectangle_1_1_to_3_2_h50",
       {{1, 1, 50}, {3, 1, 50}, {3, 2, 50}, {1, 2, 50}},
       {{0, 0, 0, 0, 0}, {0, 50, 50, 50, 0}, {0, 50, 50, 50, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
      // The horizontal side is drawn as one span on its row.
      {"triangle_0_0_4_0_0_4_h10",
       {{0, 0, 10}, {4, 0, 10}, {0, 4, 10}},
       {{10, 10, 10, 10, 10}, {10, 10, 10, 10, 0}, {10, 10, 10, 0, 0}, {10, 10, 0, 0, 0}, {10, 0, 0, 0, 0}}},
      // Across a row the heights follow the two edges.
      {"quad_heights_0_to_40_across",
       {{0, 0, 0}, {4, 0, 40}, {4, 2, 40}, {0, 2, 0}},
       {{0, 10, 20, 30, 40}, {0, 10, 20, 30, 40}, {0, 10, 20, 30, 40}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
      // Along the rows they grow linearly from one short side to the other.
      {"strip_heights_100_to_200_down",
       {{1, 0, 100}, {3, 0, 100}, {3, 4, 200}, {1, 4, 200}},
       {{0, 100, 100, 100, 0}, {0, 125, 125, 125, 0}, {0, 150, 150, 150, 0}, {0, 175, 175, 175, 0},
        {0, 200, 200, 200, 0}}},
      // Parts off the map are skipped cell by cell.
      {"square_off_the_corner_h7",
       {{-3.5f, -3.5f, 7}, {2, -3.5f, 7}, {2, 2, 7}, {-3.5f, 2, 7}},
       {{7, 7, 7, 0, 0}, {7, 7, 7, 0, 0}, {7, 7, 7, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
      {"one_point_h9", {{2.7f, 3.2f, 9}}, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 9, 0, 0}, {0, 0, 0, 0, 0}}},
      // Heights beyond the 16-bit range saturate.
      {"segment_h40000",
       {{0, 4, 40000}, {4, 4, 40000}},
       {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {32767, 32767, 32767, 32767, 32767}}},
  };
  for (const TFillCase& c : cases) {
    TTileHeightMap map(5, 5);
    TPolyInfo polygon;
    for (const TPolyPoint& p : c.Points) polygon.AddPoint(p.x, p.y, p.height);
    polygon.Fill(map);
    EXPECT_EQ(Grid(map), c.Expected) << c.Name;
  }
}

TEST(PolygonFill, SelectionAndSourceMap) {
  TPolyInfo polygon;
  polygon.AddPoint(0, 0, 50);
  polygon.AddPoint(2, 0, 50);
  polygon.AddPoint(2, 2, 50);
  polygon.AddPoint(0, 2, 50);

  TTileHeightMap map(3, 3);
  TSelectionMask mask(3, 3);
  mask.SelectCell(1, 1);
  mask.SelectCell(2, 0);
  polygon.Fill(map, &mask);
  EXPECT_EQ(Grid(map), (TRows{{0, 0, 50}, {0, 50, 0}, {0, 0, 0}}));

  // With a source every covered cell copies it, whatever the corner heights.
  TTileHeightMap source;
  SetRows(source, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
  TTileHeightMap target(3, 3);
  polygon.Fill(target, nullptr, &source);
  EXPECT_EQ(Grid(target), (TRows{{1, 2, 3}, {5, 6, 7}, {9, 10, 11}}));

  // A source smaller than the target is never read beyond its cells.
  TTileHeightMap small;
  SetRows(small, {{1, 2}, {5, 6}});
  TTileHeightMap wide(3, 3);
  polygon.Fill(wide, nullptr, &small);
  EXPECT_EQ(Grid(wide), (TRows{{1, 2, 0}, {5, 6, 0}, {0, 0, 0}}));
}

TEST(PolygonFill, BoundsAndPoints) {
  TPolyInfo polygon;
  TCellRect rect(1, 2, 3, 4);
  polygon.GetBounds(rect);
  EXPECT_EQ(rect, TCellRect());  // no points
  polygon.AddPoint(2.5f, 3.9f, 0);
  polygon.AddPoint(7.1f, 1.2f, 0);
  polygon.GetBounds(rect);
  EXPECT_EQ(rect.Left, 2);
  EXPECT_EQ(rect.Bottom, 1);
  EXPECT_EQ(rect.Right, 8);
  EXPECT_EQ(rect.Top, 4);
  polygon.DeleteAll();
  EXPECT_EQ(polygon.Count(), 0);
}

}  // namespace
