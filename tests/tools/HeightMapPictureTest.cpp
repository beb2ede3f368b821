// The 2D view's picture of a heightmap drawn only where a zoomed-out view shows it: what the view
// shows must be what the whole picture would show, and whoever asks for the whole picture must get
// every cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/DibBitmap.h"
#include "viewers/HeightMapPicture.h"
#include "viewers/ScaledBitmap.h"

namespace {

constexpr int32_t kClientWidth = 53, kClientHeight = 41;

struct TGridCase {
  const char* Name;
  double Scale, OffsetX, OffsetY;
};

const TGridCase kGrids[] = {
    {"eleven cells a pixel", 1.0 / 11, 0, 0},
    {"two cells a pixel, panned into the map", 0.5, 13, 7},
    {"fractional, margins left and top", 1.0 / 3.3, -9.5, -4.25},
    {"five cells a pixel, the right edge inside the view", 0.2, 10, 3},
};

std::vector<uint32_t> Drawn(const TDibBitmap& picture, const TScaledBitmapStep& step) {
  std::vector<uint32_t> pixels(size_t(kClientWidth) * kClientHeight, 0);
  DrawScaledBitmapPixels(picture, pixels.data(), kClientWidth, kClientWidth, kClientHeight, step);
  return pixels;
}

uint32_t Word(const TDibBitmap& b, int32_t x, int32_t y) {
  const uint8_t* p = b.ScanLine(y) + size_t(x) * 4;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

bool SamePicture(const TDibBitmap& a, const TDibBitmap& b) {
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (Word(a, x, y) != Word(b, x, y)) return false;
  return true;
}

// A picture with only the shown cells right shows the same as the whole picture.
TEST(HeightMapPicture, ShownCellsAreEveryCellTheDrawingReads) {
  TDibBitmap whole(97, 61, TPixelFormat::pf32Bit);
  std::mt19937 random(5);
  for (int32_t y = 0; y < whole.Height(); ++y)
    for (int32_t x = 0; x < whole.Width(); ++x) {
      const uint32_t v = random() & 0xFFFFFFu;
      std::memcpy(whole.ScanLine(y) + size_t(x) * 4, &v, 4);
    }
  for (const TGridCase& g : kGrids) {
    SCOPED_TRACE(g.Name);
    const TScaledBitmapStep step = MakeScaledBitmapStep(g.OffsetX, g.OffsetY, g.Scale);
    std::vector<int32_t> columns, rows;
    ShownBitmapCells(whole.Width(), whole.Height(), kClientWidth, kClientHeight, step, columns, rows);
    ASSERT_FALSE(columns.empty());
    EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end()) && std::adjacent_find(columns.begin(), columns.end()) == columns.end());
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()) && std::adjacent_find(rows.begin(), rows.end()) == rows.end());
    TDibBitmap sparse(whole.Width(), whole.Height(), TPixelFormat::pf32Bit);
    for (const int32_t y : rows)
      for (const int32_t x : columns) std::memcpy(sparse.ScanLine(y) + size_t(x) * 4, whole.ScanLine(y) + size_t(x) * 4, 4);
    EXPECT_EQ(Drawn(sparse, step), Drawn(whole, step));
  }
  std::vector<int32_t> columns{1}, rows{1};
  ShownBitmapCells(0, 10, kClientWidth, kClientHeight, MakeScaledBitmapStep(0, 0, 0.5), columns, rows);
  EXPECT_TRUE(columns.empty() && rows.empty());
}

// Changes drawn where each grid shows them, then the whole picture asked for: shaded and in grey
// levels, the view shows what a whole redraw shows at every step, only shown cells are drawn at a
// paint, and the whole picture ends equal to a redraw of the map.
TEST(HeightMapPicture, ShownThenWholeEqualsARedraw) {
  for (const bool shaded : {true, false}) {
    SCOPED_TRACE(shaded ? "shaded" : "grey levels");
    TTerrainHeightMap map(150, 90);
    std::mt19937 random(9);
    std::uniform_int_distribution<int> height(-3000, 30000);
    for (int32_t y = 0; y < map.GetHeight(); ++y)
      for (int32_t x = 0; x < map.GetWidth(); ++x) map.SetValue(x, y, height(random));
    map.FillBorder();
    map.RecalcMinMax();
    const auto redraw = [&](TDibBitmap& b) { shaded ? map.RenderShaded(b) : map.SaveToBitmap(b); };
    TDibBitmap picture, reference;
    redraw(picture);
    THeightMapPicture owed;
    const TCellRect changes[] = {{10, 30, 40, 5}, {0, 90, 6, 80}, {140, 12, 150, 0}, {70, 60, 90, 40}};
    int32_t step = 0;
    for (const TGridCase& g : kGrids) {
      SCOPED_TRACE(g.Name);
      const TCellRect& c = changes[step++ % 4];
      for (int32_t y = c.Bottom; y < c.Top; ++y)
        for (int32_t x = c.Left; x < c.Right; ++x) map.SetValue(x, y, height(random));
      map.FillBorder();
      owed.Add(c);
      const TScaledBitmapStep s = MakeScaledBitmapStep(g.OffsetX, g.OffsetY, g.Scale);
      owed.BringShownUpToDate(map, picture, shaded, s, kClientWidth, kClientHeight);
      redraw(reference);
      EXPECT_EQ(Drawn(picture, s), Drawn(reference, s));
      // Zoomed out, the paint draws the shown cells only: the rest of the change is still owed.
      EXPECT_FALSE(SamePicture(picture, reference));
      EXPECT_TRUE(owed.Owes());
    }
    owed.BringUpToDate(map, picture, shaded);
    EXPECT_FALSE(owed.Owes());
    redraw(reference);
    EXPECT_TRUE(SamePicture(picture, reference));

    // Shown one to one, a paint draws every changed cell.
    map.SetValue(3, 3, 12345);
    map.FillBorder();
    owed.Add({3, 4, 4, 3});
    owed.BringShownUpToDate(map, picture, shaded, MakeScaledBitmapStep(0, 0, 1), kClientWidth, kClientHeight);
    EXPECT_FALSE(owed.Owes());
    redraw(reference);
    EXPECT_TRUE(SamePicture(picture, reference));
  }
}

}  // namespace
