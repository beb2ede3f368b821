#include <gtest/gtest.h>

#include "foundation/image/Bitmap32.h"
#include "texture/RangeDials.h"

namespace {

struct TPicture {
  TBitmap32 Image;
  TPicture(int32_t w, int32_t h) {
    Image.SetSize(w, h);
    Image.Fill(DialWhite | 0xFF000000u);
  }
  uint32_t At(int32_t x, int32_t y) const { return Image.PixelWord(x, y) & 0xFFFFFF; }
  int Count(uint32_t colour) const {
    int n = 0;
    for (int32_t y = 0; y < Image.Height(); ++y)
      for (int32_t x = 0; x < Image.Width(); ++x) n += At(x, y) == colour;
    return n;
  }
};

}  // namespace

TEST(RangeDials, AltitudeBar) {
  struct Case {
    bool on;
    float min, max;
    int32_t firstRow, endRow;  // filled rows of the 40-high bar at top 10
    uint32_t colour;
  } cases[] = {
      {true, 0, 1, 10, 30, DialRed},      // the upper half
      {false, 0, 1, 10, 30, DialGrey},
      {true, -5, 5, 10, 50, DialRed},     // outside -1..1: drawn at the ends of the scale
      {true, 0.5f, -0.5f, 20, 40, DialRed},
  };
  for (const Case& c : cases) {
    TPicture p(60, 60);
    DrawAltitudeRange(p.Image, c.on, c.min, c.max, 5, 10, 40, 40);
    // Column 6 is away from the guide line except near its start.
    for (int32_t y = 12; y < 58; ++y) {
      const bool filled = y >= c.firstRow && y < c.endRow;
      if (p.At(6, y) == DialBlack) continue;
      EXPECT_EQ(p.At(6, y), filled ? c.colour : DialWhite) << c.min << ".." << c.max << " row " << y;
    }
    // The black guide line passes through its corner points.
    EXPECT_EQ(p.At(5, 30), DialBlack);
    EXPECT_EQ(p.At(15, 10), DialBlack);
    EXPECT_EQ(p.At(4, 30), DialWhite);
  }
}

TEST(RangeDials, SlopeQuarterDial) {
  TPicture equal(50, 50);
  DrawSlopeRange(equal.Image, true, 30, 30, 10, 10, 30, 30);
  EXPECT_EQ(equal.Count(DialRed), 0);  // only the outline
  EXPECT_GT(equal.Count(DialBlack), 30);
  EXPECT_EQ(equal.At(10, 39) == DialBlack || equal.At(10, 40) == DialBlack, true);  // 0 degrees: straight down
  EXPECT_EQ(equal.At(5, 5), DialWhite);  // nothing outside the lower right quarter

  TPicture range(50, 50);
  DrawSlopeRange(range.Image, false, 0, 45, 10, 10, 30, 30);
  EXPECT_GT(range.Count(DialGrey), 20);
  // The thick arc covers the part from straight down to 45 degrees, not the part beyond.
  int low = 0, high = 0;
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 50; ++x)
      if (range.At(x, y) == DialGrey) (2 * (x - 10) < 3 * (y - 10) ? low : high)++;
  EXPECT_GT(low, 20);
  EXPECT_EQ(high, 0);
}

TEST(RangeDials, AspectCompass) {
  // 135..225: the lower sector, with the middle line pointing straight down.
  TPicture south(41, 41);
  DrawAspectRange(south.Image, true, 135, 225, 0, 0, 40, 40);
  EXPECT_EQ(south.At(20, 35), DialBlack);  // the middle line
  EXPECT_EQ(south.At(17, 30), DialRed);
  EXPECT_EQ(south.At(23, 30), DialRed);
  EXPECT_EQ(south.At(20, 8), DialWhite);   // north stays empty
  EXPECT_EQ(south.At(6, 20), DialWhite);   // west
  EXPECT_EQ(south.At(34, 20), DialWhite);  // east

  // Equal bounds: the whole compass, and the line towards that direction (east here).
  TPicture full(41, 41);
  DrawAspectRange(full.Image, false, 90, 90, 0, 0, 40, 40);
  EXPECT_EQ(full.At(20, 8), DialGrey);
  EXPECT_EQ(full.At(20, 32), DialGrey);
  EXPECT_EQ(full.At(30, 20), DialBlack);
  EXPECT_EQ(full.At(20, 25), DialGrey);

  // A range across north, from 315 to 45 degrees, is the upper sector.
  TPicture north(41, 41);
  DrawAspectRange(north.Image, true, -45, 45, 0, 0, 40, 40);
  EXPECT_EQ(north.At(20, 8) == DialRed || north.At(20, 8) == DialBlack, true);
  EXPECT_EQ(north.At(20, 32), DialWhite);
}
