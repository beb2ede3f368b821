// The small calculations behind the views: level of detail, cell rectangles in world units and the
// position text.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/SimpleString.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "shell/editor/ViewMaths.h"
#include "support/TestSupport.h"

TEST(ViewMaths, SampleStepsFollowTheMeshSize) {
  const std::pair<int, int> codes[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {9, 3}};
  for (auto [n, code] : codes) EXPECT_EQ(SampleStepCode(n), code) << n;
  const std::pair<int64_t, int> meshes[] = {{0, 0}, {300000, 0}, {1200000, 1}, {2700000, 2}, {7500000, 3}};
  for (auto [vertices, code] : meshes) EXPECT_EQ(SampleStepCode(SampleStepCount(vertices)), code) << vertices;
}

TEST(ViewMaths, CellRectanglesBecomeWorldRectanglesInSquareCells) {
  TTerrainHeightMap map(512, 512);
  map.SetExtents(4000, 4000, 1);
  // From a cell before the first column and row: the ground between a cell and the one before
  // it blends both.
  TTerrainArea area = CellRectToWorldArea(map, TCellRect(10, 30, 15, 20));
  EXPECT_EQ(area.MinX, 70);
  EXPECT_EQ(area.MaxX, 117);
  EXPECT_EQ(area.MinZ, 148);
  EXPECT_EQ(area.MaxZ, 234);
  // A map that is not square: its cells are as square as the terrain draws them, whatever the
  // depth extent holds (New gives every map the tile size both ways).
  TTerrainHeightMap wide(300, 200);
  wide.SetExtents(3000, 3000, 1);
  area = CellRectToWorldArea(wide, TCellRect(0, 100, 300, 50));
  EXPECT_EQ(area.MaxX, 3000);
  EXPECT_EQ(area.MinZ, 490);
  EXPECT_EQ(area.MaxZ, 1000);
}

// Each number as the strings print a double: up to six significant digits, exponents beyond.
TEST(ViewMaths, PositionText) {
  EXPECT_EQ(FormatPositionText(1, 2.5, 3), "{1, 2.5, 3}");
  EXPECT_EQ(FormatPositionText(-0.25, -32767, 16383.5), "{-0.25, -32767, 16383.5}");
  EXPECT_EQ(FormatPositionText(2048.123456, 1234567, 0.0001), "{2048.12, 1.23457e+06, 0.0001}");
  for (double v : {0.1, -7.0 / 3, 1e-7, 1e-5, 0.0001, 65535.75, 123456.5, 999999.5, -0.0, 1e300})
    EXPECT_EQ(FormatPositionText(v, v, v), std::string("{") + TSimpleString(v).c_str() + ", " + TSimpleString(v).c_str() + ", " +
                                               TSimpleString(v).c_str() + "}");
}

// The quick writing of the usual positions gives what the exact conversion gives, for numbers of
// every size around the range it takes (1e-4 .. 1e6), halves and near-ties of six digits, the
// edges of the decades and the carries into the next one.
TEST(ViewMaths, PositionTextEqualsTheExactConversion) {
  auto exact = [](double v) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6).ptr);
  };
  std::vector<double> values;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  for (int e = -6; e <= 7; ++e)
    for (int i = 0; i < 20000; ++i) values.push_back(unit(random) * std::pow(10.0, e) * (i % 2 ? -1 : 1));
  for (int e = -5; e <= 6; ++e) {
    const double decade = std::pow(10.0, e);
    for (double v : {decade, std::nextafter(decade, 0.0), std::nextafter(decade, 1e9), 9.999995 * decade,
                     9.9999949 * decade, 1.000005 * decade, 1.234565 * decade, 1.2345650000001 * decade})
      values.push_back(v);
  }
  for (int n = 0; n < 4000; ++n) values.push_back(n * 0.5 + 0.25 * (n % 3));
  for (float f = 0.1f; f < 70000.0f; f *= 1.37f) values.push_back(double(f));
  int wrong = 0;
  for (double v : values) {
    const std::string want = "{" + exact(v) + ", " + exact(v) + ", " + exact(v) + "}";
    if (FormatPositionText(v, v, v) != want && ++wrong <= 5) ADD_FAILURE() << "value " << exact(v) << " written " << FormatPositionText(v, v, v);
  }
  EXPECT_EQ(wrong, 0);
}
