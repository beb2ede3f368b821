#include <gtest/gtest.h>

#include <vector>

#include "foundation/brush/BrushBitmap.h"
#include "foundation/image/Bitmap32.h"
#include "tests/heightmap/HeightMapTestSupport.h"

namespace {

std::vector<std::vector<int>> Weights(const TBrushBitmap& brush) {
  std::vector<std::vector<int>> rows(brush.Diameter());
  for (int i = 0; i < brush.Diameter(); ++i)
    for (int j = 0; j < brush.Diameter(); ++j) rows[i].push_back(brush.GetValue(j, i));
  return rows;
}

void Make(TBrushBitmap& brush, TBrushShape shape, int strength) {
  switch (shape) {
    case bsRound: brush.MakeRoundBrush(strength); break;
    case bsPoint: brush.MakePointBrush(strength); break;
    case bsFlat: brush.MakeFlatBrush(strength); break;
    default: brush.MakeDisc(strength); break;
  }
}

struct TShapeCase {
  const char* Name;
  TBrushShape Shape;
  int Diameter;
  int Strength;
  std::vector<std::vector<int>> Expected;
};

TEST(BrushBitmap, ShapesByDiameterAndStrength) {
  const TShapeCase cases[] = {
      {"round_d1_s77", bsRound, 1, 77, {{77}}},
      {"point_d1_s77", bsPoint, 1, 77, {{77}}},
      {"flat_d1_s77", bsFlat, 1, 77, {{77}}},
      {"disc_d1_v77", bsDisc, 1, 77, {{77}}},
      {"round_d3_s100", bsRound, 3, 100, {{50, 111, 50}, {111, 150, 111}, {50, 111, 50}}},
      {"point_d3_s100", bsPoint, 3, 100, {{8, 50, 8}, {50, 150, 50}, {8, 50, 8}}},
      {"flat_d3_s50", bsFlat, 3, 50, {{50, 50, 50}, {50, 50, 50}, {50, 50, 50}}},
      {"round_d4_s100", bsRound, 4, 100, {{0, 81, 81, 0}, {81, 124, 124, 81}, {81, 124, 124, 81}, {0, 81, 81, 0}}},
      {"point_d4_s100", bsPoint, 4, 100, {{0, 27, 27, 0}, {27, 86, 86, 27}, {27, 86, 86, 27}, {0, 27, 27, 0}}},
      {"round_d5_s100",
       bsRound,
       5,
       100,
       {{0, 55, 75, 55, 0}, {55, 103, 114, 103, 55}, {75, 114, 125, 114, 75}, {55, 103, 114, 103, 55}, {0, 55, 75, 55, 0}}},
      {"point_d5_s100",
       bsPoint,
       5,
       100,
       {{0, 13, 25, 13, 0}, {13, 54, 75, 54, 13}, {25, 75, 125, 75, 25}, {13, 54, 75, 54, 13}, {0, 13, 25, 13, 0}}},
      // The disc's columns run from trunc(c - f + 0.5) to trunc(c + f + 0.5): only the first
      // column of the first and last rows falls outside.
      {"flat_d5_s9",
       bsFlat,
       5,
       9,
       {{0, 9, 9, 9, 9}, {9, 9, 9, 9, 9}, {9, 9, 9, 9, 9}, {9, 9, 9, 9, 9}, {0, 9, 9, 9, 9}}},
      // Digging negates the strength: weights stop at -32767 instead of wrapping to a spike.
      {"round_d5_s-30000",
       bsRound,
       5,
       -30000,
       {{0, -16770, -22500, -16770, 0},
        {-16770, -30923, -32767, -30923, -16770},
        {-22500, -32767, -32767, -32767, -22500},
        {-16770, -30923, -32767, -30923, -16770},
        {0, -16770, -22500, -16770, 0}}},
  };
  for (const TShapeCase& c : cases) {
    TBrushBitmap brush(c.Diameter);
    Make(brush, c.Shape, c.Strength);
    EXPECT_EQ(Weights(brush), c.Expected) << c.Name;
    EXPECT_EQ(brush.Shape(), c.Shape) << c.Name;
    EXPECT_EQ(brush.Strength(), c.Strength) << c.Name;
  }
}

TEST(BrushBitmap, LargeBrushesKeepTheirProfile) {
  TBrushBitmap round(11);
  round.MakeRoundBrush(100);
  EXPECT_EQ(round.GetValue(5, 5), 110);
  EXPECT_EQ(round.GetValue(0, 0), 0);
  EXPECT_EQ(round.GetValue(10, 10), 0);

  TBrushBitmap point(11);
  point.MakePointBrush(100);
  std::vector<int> middleRow;
  for (int j = 0; j < 11; ++j) middleRow.push_back(point.GetValue(j, 5));
  EXPECT_EQ(middleRow, (std::vector<int>{10, 30, 50, 70, 90, 110, 90, 70, 50, 30, 10}));

  TBrushBitmap strong(101);
  strong.MakeRoundBrush(32767);
  EXPECT_EQ(strong.GetValue(50, 50), 32767);
  strong.MakePointBrush(-32767);
  EXPECT_EQ(strong.GetValue(50, 50), -32767);
}

TEST(BrushBitmap, RectAndDisc) {
  TBrushBitmap brush(5);
  EXPECT_EQ(brush.GetRect(10, 10), TCellRect(8, 13, 13, 8));
  TBrushBitmap even(4);
  EXPECT_EQ(even.GetRect(0, 0), TCellRect(-2, 2, 2, -2));
  EXPECT_FALSE(brush.IsInside(0, 0));
  EXPECT_TRUE(brush.IsInside(4, 0));
  EXPECT_TRUE(brush.IsInside(0, 1));
  EXPECT_FALSE(brush.IsInside(2, -1));
  EXPECT_FALSE(brush.IsInside(2, 5));
}

TEST(BrushBitmap, CustomBrushFromImage) {
  TBitmap32 image;
  image.SetSize(64, 32);
  image.Fill(0xFF000000u);
  image.SetPixelWord(0, 0, 0xFFFFFFFFu);            // white
  image.SetPixelWord(1, 0, 0xFF5A3C1Eu);            // red 30, green 60, blue 90: grey 60
  image.SetPixelWord(40, 0, 0xFFFFFFFFu);           // beyond the square: ignored
  TBrushBitmap brush(5);
  brush.MakeCustomBrush(image, 255);
  EXPECT_EQ(brush.Diameter(), 32);
  EXPECT_EQ(brush.Shape(), bsCustom);
  EXPECT_EQ(brush.GetValue(0, 0), 255);
  EXPECT_EQ(brush.GetValue(1, 0), 60);
  EXPECT_EQ(brush.GetValue(2, 0), 0);
  brush.MakeCustomBrush(image, 100);
  EXPECT_EQ(brush.GetValue(1, 0), 23);  // trunc(60 x (100 / 255))
}

TEST(BrushBitmap, SampleHeightMapAtTheEdge) {
  TTileHeightMap map;
  SetRows(map, {{1, 2, 3}, {4, 5, 6}, {7, 8, 32760}});
  TBrushBitmap brush(3);
  brush.SampleHeightMap(map, 0, 0, 10);
  // Cells off the map give 0.
  EXPECT_EQ(Weights(brush), (std::vector<std::vector<int>>{{0, 0, 0}, {0, 11, 12}, {0, 14, 15}}));
  brush.SampleHeightMap(map, 2, 2, 100);
  EXPECT_EQ(Weights(brush), (std::vector<std::vector<int>>{{105, 106, 0}, {108, 32767, 0}, {0, 0, 0}}));
  TBrushBitmap wide(5);
  SetRows(map, {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}});
  wide.SampleHeightMap(map, 2, 2, 0);
  EXPECT_EQ(wide.GetValue(0, 0), 0);  // outside the disc
  EXPECT_EQ(wide.GetValue(4, 0), 1);
}

}  // namespace
