#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "texture/SeamlessBitmap.h"

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

void PutDib(TDibBitmap& bmp, int x, int y, Rgb c, uint8_t a = 255) {
  const int bpp = bmp.BitsPerPixel() / 8;
  uint8_t* p = bmp.ScanLine(y) + x * bpp;
  p[0] = static_cast<uint8_t>(c.b);
  p[1] = static_cast<uint8_t>(c.g);
  p[2] = static_cast<uint8_t>(c.r);
  if (bpp == 4) p[3] = a;
}

Rgb GetDib(const TDibBitmap& bmp, int x, int y) {
  const int bpp = bmp.BitsPerPixel() / 8;
  const uint8_t* p = bmp.ScanLine(y) + x * bpp;
  return {p[2], p[1], p[0]};
}

TDibBitmap MakeDib(int w, int h, const std::function<Rgb(int, int)>& colour,
                   TPixelFormat format = TPixelFormat::pf24Bit) {
  TDibBitmap bmp(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) PutDib(bmp, x, y, colour(x, y));
  return bmp;
}

Rgb Pattern(int x, int y) { return {(x * 7 + y * 3) & 255, (x * 5 + y * 11) & 255, (x * y) & 255}; }

}  // namespace

TEST(BlendPixels, WeightedTruncatedSumCappedWithZeroAlpha) {
  // a = (100, 200, 50, 255), b = (200, 100, 250, 255): 0.25 a + 0.75 b = (175, 125, 200).
  const uint32_t a = 0xFF32C864u, b = 0xFFFA64C8u;
  EXPECT_EQ(BlendPixels(a, b, 0.25f, 0.75f), 0x00C87DAFu);
  // Truncation: 0.5 * 3 + 0.5 * 4 = 3.5 -> 3 in every channel.
  EXPECT_EQ(BlendPixels(0x00030303u, 0x00040404u, 0.5f, 0.5f), 0x00030303u);
  // Never above 255.
  EXPECT_EQ(BlendPixels(0xFFFFFFFFu, 0xFFFFFFFFu, 1.0f, 1.0f), 0x00FFFFFFu);
  // Two equal pixels give that pixel or one less per channel.
  for (int i = 1; i < 300; ++i) {
    const float t = static_cast<float>(i % 37) / 37.0f;
    const uint32_t c = 0x00FFFFFFu & (static_cast<uint32_t>(i) * 2654435761u);
    const uint32_t got = BlendPixels(c, c, t, 1.0f - t);
    for (int s = 0; s < 24; s += 8) {
      const int want = (c >> s) & 255, have = (got >> s) & 255;
      EXPECT_TRUE(have == want || have == want - 1) << i << " " << s;
    }
  }
}

TEST(MakeSeamless, ColumnsAndRowsExactOnTinyPicture) {
  // 6 x 6 at overlap 100: f = 1/3, c = r = 2, result 4 x 4. Red follows x, green follows y.
  // Per row the reds 0,10,..,50 become [50*1 (col 4), 0.5*10 + 0.5*50 = 30, 20, 30]; green the same
  // down the columns; blue stays 0.
  const TDibBitmap src = MakeDib(6, 6, [](int x, int y) { return Rgb{10 * x, 10 * y, 0}; });
  TDibBitmap out;
  ASSERT_TRUE(MakeSeamlessBitmap(src, TAreaRect(), 100, out));
  ASSERT_EQ(out.Width(), 4);
  ASSERT_EQ(out.Height(), 4);
  EXPECT_EQ(out.PixelFormat(), TPixelFormat::pf24Bit);
  const int want[4] = {40, 30, 20, 30};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetDib(out, x, y), (Rgb{want[x], want[y], 0})) << x << "," << y;
}

TEST(MakeSeamless, SingleRowAndColumnFadeOnlyTheirLongSide) {
  // 6 x 1 at overlap 100: columns fade (c = 2), the one row has r = trunc(1/3) = 0.
  const int reds[6] = {10, 20, 30, 40, 50, 60};
  const TDibBitmap row = MakeDib(6, 1, [&](int x, int) { return Rgb{reds[x], 255 - reds[x], 7}; });
  TDibBitmap out;
  ASSERT_TRUE(MakeSeamlessBitmap(row, TAreaRect(), 100, out));
  ASSERT_EQ(out.Width(), 4);
  ASSERT_EQ(out.Height(), 1);
  const int want[4] = {50, 40, 30, 40};  // col 4; 0.5*20 + 0.5*60; copies
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GetDib(out, x, 0), (Rgb{want[x], 255 - want[x], 7})) << x;

  const TDibBitmap column = MakeDib(1, 6, [&](int, int y) { return Rgb{reds[y], 0, 0}; });
  ASSERT_TRUE(MakeSeamlessBitmap(column, TAreaRect(), 100, out));
  ASSERT_EQ(out.Width(), 1);
  ASSERT_EQ(out.Height(), 4);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(GetDib(out, 0, y).r, want[y]) << y;
}

TEST(MakeSeamless, ResultSizesAndUnchangedCases) {
  struct Case {
    int w, h, overlap, outW, outH;
  };
  const Case cases[] = {
      {256, 10, 50, 214, 9},    // trunc(256 * 50 / 300) = 42 columns lost, trunc(10/6) = 1 row
      {300, 300, 100, 200, 200},
      {3, 3, 100, 2, 2},
      {1, 1, 100, 1, 1},        // one pixel: nothing to fade
      {2, 2, 100, 2, 2},
      {17, 5, 0, 17, 5},        // overlap 0: unchanged
      {300, 300, 1000, 200, 200},  // positions beyond the trackbar clamp to 100 ...
      {300, 300, -20, 300, 300},   // ... and below to 0
  };
  for (const Case& c : cases) {
    const TDibBitmap src = MakeDib(c.w, c.h, Pattern);
    TDibBitmap out;
    ASSERT_TRUE(MakeSeamlessBitmap(src, TAreaRect(), c.overlap, out));
    EXPECT_EQ(out.Width(), c.outW) << c.w << "x" << c.h << " @" << c.overlap;
    EXPECT_EQ(out.Height(), c.outH) << c.w << "x" << c.h << " @" << c.overlap;
    if (c.outW == c.w && c.outH == c.h) {
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) ASSERT_EQ(GetDib(out, x, y), Pattern(x, y)) << x << "," << y;
    }
  }
}

TEST(MakeSeamless, FirstColumnIsSourceColumnAtTheCut) {
  // 300 x 300 at overlap 100: the first result column is source column 200 (on the rows that are
  // copied), and the first row source row 200 on the copied columns.
  const TDibBitmap src = MakeDib(300, 300, Pattern);
  TDibBitmap out;
  ASSERT_TRUE(MakeSeamlessBitmap(src, TAreaRect(), 100, out));
  for (int y = 100; y < 200; ++y) ASSERT_EQ(GetDib(out, 0, y), Pattern(200, y)) << y;
  for (int x = 100; x < 200; ++x) ASSERT_EQ(GetDib(out, x, 0), Pattern(x, 200)) << x;
  for (int y = 100; y < 200; ++y)
    for (int x = 100; x < 200; ++x) ASSERT_EQ(GetDib(out, x, y), Pattern(x, y));
}

TEST(MakeSeamless, CropIsUsedAndEmptyCropKeepsPreviousResult) {
  const TDibBitmap src = MakeDib(6, 6, Pattern);
  TDibBitmap out;
  ASSERT_TRUE(MakeSeamlessBitmap(src, TAreaRect(1, 2, 4, 5), 0, out));
  ASSERT_EQ(out.Width(), 3);
  ASSERT_EQ(out.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(GetDib(out, x, y), Pattern(x + 1, y + 2));

  // Crops clipped to the picture.
  ASSERT_TRUE(MakeSeamlessBitmap(src, TAreaRect(4, -3, 40, 2), 0, out));
  EXPECT_EQ(out.Width(), 2);
  EXPECT_EQ(out.Height(), 2);
  EXPECT_EQ(GetDib(out, 0, 0), Pattern(4, 0));

  // Zero width, zero height, wholly outside, empty picture: false and the result untouched.
  const TDibBitmap before = MakeDib(2, 2, Pattern);
  const TAreaRect empties[] = {TAreaRect(3, 1, 3, 5), TAreaRect(1, 4, 5, 4), TAreaRect(7, 7, 9, 9),
                               TAreaRect(5, 1, 2, 4)};
  for (const TAreaRect& crop : empties) {
    out = before;
    EXPECT_FALSE(MakeSeamlessBitmap(src, crop, 50, out));
    ASSERT_EQ(out.Width(), 2);
    EXPECT_EQ(GetDib(out, 1, 1), Pattern(1, 1));
  }
  out = before;
  EXPECT_FALSE(MakeSeamlessBitmap(TDibBitmap(), TAreaRect(), 50, out));
  EXPECT_EQ(out.Width(), 2);
}

TEST(MakeSeamless, ThirtyTwoBitSourceGivesTwentyFourBitResult) {
  const TDibBitmap src = MakeDib(6, 6, [](int x, int y) { return Rgb{10 * x, 10 * y, 0}; }, TPixelFormat::pf32Bit);
  TDibBitmap out;
  ASSERT_TRUE(MakeSeamlessBitmap(src, TAreaRect(), 100, out));
  EXPECT_EQ(out.PixelFormat(), TPixelFormat::pf24Bit);
  EXPECT_EQ(GetDib(out, 1, 1), (Rgb{30, 30, 0}));
}

TEST(TileBitmap3x3, NineWholeCopiesForBothFormats) {
  for (TPixelFormat format : {TPixelFormat::pf24Bit, TPixelFormat::pf32Bit}) {
    const TDibBitmap src = MakeDib(5, 3, Pattern, format);  // odd width: rows are padded
    TDibBitmap tiles;
    TileBitmap3x3(src, tiles);
    ASSERT_EQ(tiles.PixelFormat(), format);
    ASSERT_EQ(tiles.Width(), 15);
    ASSERT_EQ(tiles.Height(), 9);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 15; ++x) ASSERT_EQ(GetDib(tiles, x, y), Pattern(x % 5, y % 3)) << x << "," << y;
  }
  TDibBitmap tiles(4, 4);
  TileBitmap3x3(TDibBitmap(), tiles);
  EXPECT_TRUE(tiles.IsEmpty());
}

TEST(TileBitmap3x3, SeamlessResultTilesWithSourceNeighboursAtEverySeam) {
  // A smooth picture made seamless at overlap 60 (f = 0.2): 20 x 15 -> c = 4, r = 3, 16 x 12.
  // Across every tile seam the two neighbours are pixels that were neighbours in the source:
  // result column 15 is source column 15, result column 0 source column 16 (on copied rows).
  const auto smooth = [](int x, int y) { return Rgb{x * 12, y * 16, 100}; };
  const TDibBitmap src = MakeDib(20, 15, smooth);
  TDibBitmap out, tiles;
  ASSERT_TRUE(MakeSeamlessBitmap(src, TAreaRect(), 60, out));
  ASSERT_EQ(out.Width(), 16);
  ASSERT_EQ(out.Height(), 12);
  TileBitmap3x3(out, tiles);
  for (int seam = 16; seam < 48; seam += 16)
    for (int y = 3; y < 12; ++y) {
      EXPECT_EQ(GetDib(tiles, seam - 1, y + 12), smooth(15, y));
      EXPECT_EQ(GetDib(tiles, seam, y + 12), smooth(16, y));
    }
  for (int seam = 12; seam < 36; seam += 12)
    for (int x = 4; x < 16; ++x) {
      EXPECT_EQ(GetDib(tiles, x + 16, seam - 1), smooth(x, 11));
      EXPECT_EQ(GetDib(tiles, x + 16, seam), smooth(x, 12));
    }
}
