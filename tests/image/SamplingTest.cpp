#include <gtest/gtest.h>

#include <vector>

#include "foundation/Random.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/image/Bitmap32.h"

namespace {

// A buffer from rows of colour words.
void Load(TBitmap32& b, const std::vector<std::vector<uint32_t>>& rows) {
  b.SetSize(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) b.SetPixelWord(int32_t(x), int32_t(y), rows[y][x]);
}

int Red(uint32_t w) { return int(w & 0xFF); }

}  // namespace

TEST(Sampling, BilinearSampleHitsStoredPixelsExactly) {
  TBitmap32 b;
  Load(b, {{0x01020304u, 0xFF83C1E7u, 0x80406020u}});
  EXPECT_EQ(b.SampleBilinear(0, 0), 0x01020304u);
  EXPECT_EQ(b.SampleBilinear(1, 1), 0x80406020u);
  EXPECT_EQ(b.SampleBilinear(0.5f, 0), 0xFF83C1E7u);
  TBitmap32 one;
  Load(one, {{0x11223344u}});
  EXPECT_EQ(one.SampleBilinear(0.7f, 0.2f), 0x11223344u);
  EXPECT_EQ(TBitmap32().SampleBilinear(0.5f, 0.5f), 0u);
}

TEST(Sampling, ExtrapolationContinuesTheEdgeAndClamps) {
  struct Case {
    std::vector<uint32_t> reds;
    int x;
    int expected;
  } cases[] = {
      {{100, 120}, -1, 80}, {{120, 100}, 2, 80},  {{10, 100}, -1, 0},  {{100, 10}, 3, 0},
      {{250, 200}, -2, 255}, {{100, 120}, 0, 100}, {{77}, -5, 77},
  };
  for (const Case& c : cases) {
    TBitmap32 b;
    std::vector<uint32_t> row;
    for (uint32_t r : c.reds) row.push_back(0xFF000000u | r);
    Load(b, {row});
    EXPECT_EQ(Red(b.GetPixelExtrapolated(c.x, 0)), c.expected) << c.reds[0] << " at " << c.x;
  }
  // Beyond a corner both slopes add: 100 + (100 - 110) + (100 - 130) = 60.
  TBitmap32 b;
  Load(b, {{100, 110}, {130, 0}});
  EXPECT_EQ(Red(b.GetPixelExtrapolated(-1, -1)), 60);
  EXPECT_EQ(Red(b.GetPixelExtrapolated(0, -1)), 70);
}

TEST(Sampling, ResamplingPutsSourcePixelsInTheCornersAndMeansBetween) {
  TBitmap32 src, dst;
  Load(src, {{0xFF000000u, 0xFF0000FFu}, {0xFFFF0000u, 0x00FFFFFFu}});
  dst.SetSize(3, 3);
  src.ResampleTo(dst);
  EXPECT_EQ(dst.PixelWord(0, 0), 0xFF000000u);
  EXPECT_EQ(dst.PixelWord(2, 0), 0xFF0000FFu);
  EXPECT_EQ(dst.PixelWord(0, 2), 0xFFFF0000u);
  EXPECT_EQ(dst.PixelWord(2, 2), 0x00FFFFFFu);
  EXPECT_EQ(dst.PixelWord(1, 0), 0xFF00007Fu);  // 0 and 255 give 127
  EXPECT_EQ(dst.PixelWord(1, 1), 0xBF7F3F7Fu);  // the four means, truncated

  // Sizes of 1 take the first sample, never a division by zero.
  TBitmap32 single;
  single.SetSize(1, 1);
  src.ResampleTo(single);
  EXPECT_EQ(single.PixelWord(0, 0), 0xFF000000u);
  src.ResampleRegionTo(single, 1, 1, 0.5f, 0.5f);
  EXPECT_EQ(single.PixelWord(0, 0), 0x00FFFFFFu);
  TBitmap32 column;
  column.SetSize(1, 3);
  src.ResampleRegionTo(column, 0.5f, 0, 0.5f, 1);
  EXPECT_EQ(column.PixelWord(0, 0), 0xFF00007Fu);
  EXPECT_EQ(column.PixelWord(0, 2), 0x7FFF7F7Fu);

  // Grey alpha: a black sample becomes transparent, others OR their grey into the alpha.
  TBitmap32 grey;
  Load(grey, {{0xFF000000u, 0x10303030u}});
  TBitmap32 out;
  out.SetSize(2, 1);
  grey.ResampleToWithGreyAlpha(out);
  EXPECT_EQ(out.PixelWord(0, 0), 0x00000000u);
  EXPECT_EQ(out.PixelWord(1, 0), 0x30303030u);
}

TEST(Sampling, StretchDrawClipsToTheBuffer) {
  TBitmap32 src;
  Load(src, {{0xFF000000u, 0xFF0000FEu}});
  struct Case {
    float ou, ov, eu, ev;
    std::vector<uint32_t> reds;  // row 0 of a 5 x 1 target cleared to 1
  } cases[] = {
      {0, 0, 1, 1, {0, 63, 127, 190, 254}},
      {0.5f, 0, 1, 1, {1, 1, 0, 63, 127}},   // columns 2..6, the last two outside
      {-0.5f, 0, 1, 1, {127, 190, 254, 1, 1}},
      {0.25f, 0, 0, 0, {1, 0, 1, 1, 1}},      // a one-pixel region takes the first sample
      {2, 0, 1, 1, {1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    TBitmap32 dst;
    dst.SetSize(5, 1);
    dst.Fill(0xFF000001u);
    dst.StretchDraw(src, c.ou, c.ov, c.eu, c.ev);
    std::vector<uint32_t> reds;
    for (int x = 0; x < 5; ++x) reds.push_back(uint32_t(Red(dst.PixelWord(x, 0))));
    EXPECT_EQ(reds, c.reds) << c.ou << " " << c.eu;
  }
}

TEST(Sampling, TilingWrapsBothWays) {
  TBitmap32 src;
  Load(src, {{1, 2, 3}, {4, 5, 6}});
  struct Case {
    float scale, ox, oy;
    std::vector<uint32_t> expected;  // a 4 x 2 target, row by row
  } cases[] = {
      {1, 3, 0, {1, 2, 3, 1, 4, 5, 6, 4}},
      {1, -1, 1, {6, 4, 5, 6, 3, 1, 2, 3}},
      {2, 0, 0, {1, 3, 2, 1, 1, 3, 2, 1}},
      {0.5f, 0, 0, {1, 1, 2, 2, 1, 1, 2, 2}},
  };
  for (const Case& c : cases) {
    TBitmap32 dst;
    dst.SetSize(4, 2);
    src.TileInto(dst, c.scale, c.ox, c.oy);
    std::vector<uint32_t> got;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) got.push_back(dst.PixelWord(x, y));
    EXPECT_EQ(got, c.expected) << c.scale << " " << c.ox << " " << c.oy;
  }
}

TEST(Sampling, BrushBlendRespectsAlphaBoundsAndSelection) {
  // Brush 3 x 2 centred with integer halves: column j at x + j - 1, row i at y + i - 1.
  TBitmap32 brush;
  Load(brush, {{0xFF0000C8u, 0x000000C8u, 0x800000C8u}, {0xFF0000C8u, 0xFF0000C8u, 0xFF0000C8u}});
  struct Case {
    int x, y;
    float opacity;
    bool useSelection;
    std::vector<uint32_t> reds;  // the 4 x 2 target, row by row, from red 10 alpha 0x40
  } cases[] = {
      {1, 1, 1.0f, false, {200, 10, 105, 10, 200, 200, 200, 10}},  // alpha 128: 200 x 128/255 + 10 x 127/255
      {0, 0, 1.0f, false, {200, 200, 10, 10, 10, 10, 10, 10}},  // row 0 and column -1 of the brush fall outside
      {1, 1, 0.5f, false, {105, 10, 57, 10, 105, 105, 105, 10}},
      {1, 1, 1.0f, true, {10, 10, 105, 10, 200, 10, 200, 10}},
  };
  TSelectionMask selection(4, 2);
  selection.SelectCell(2, 0);
  selection.SelectCell(0, 1);
  selection.SelectCell(2, 1);
  for (const Case& c : cases) {
    TBitmap32 target, second, wrongSize;
    target.SetSize(4, 2);
    target.Fill(0x4000000Au);
    second.SetSize(4, 2);
    second.Fill(0);
    wrongSize.SetSize(3, 3);
    wrongSize.Fill(0);
    target.BlendBrush(brush, &second, c.useSelection ? &selection : nullptr, c.x, c.y, c.opacity);
    std::vector<uint32_t> reds;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        uint32_t w = target.PixelWord(x, y);
        reds.push_back(uint32_t(Red(w)));
        bool changed = Red(w) != 10;
        EXPECT_EQ(w >> 24, changed ? 255u : 0x40u) << x << "," << y;
        EXPECT_EQ(second.PixelWord(x, y), changed ? w : 0u) << x << "," << y;
      }
    EXPECT_EQ(reds, c.reds) << c.x << "," << c.y << " opacity " << c.opacity;
    target.BlendBrush(brush, &wrongSize, nullptr, c.x, c.y, c.opacity);
    EXPECT_EQ(wrongSize.PixelWord(1, 1), 0u);
  }

  // Over a source: the old colours come from the source, the results land in this buffer.
  TBitmap32 target, source;
  target.SetSize(4, 2);
  target.Fill(0x4000000Au);
  source.SetSize(4, 2);
  source.Fill(0x00000064u);
  target.BlendBrushOver(brush, source, nullptr, 1, 1, 0.5f);
  EXPECT_EQ(target.PixelWord(0, 0), 0xFF000096u);  // trunc(0.5 x 200 + 0.5 x 100)
  EXPECT_EQ(target.PixelWord(1, 0), 0x4000000Au);  // alpha 0 in the brush
  TBitmap32 small;
  small.SetSize(2, 2);
  small.Fill(0);
  target.BlendBrushOver(brush, small, nullptr, 1, 1, 1);  // a source of another size: nothing
  EXPECT_EQ(target.PixelWord(0, 0), 0xFF000096u);
}

TEST(Sampling, FilterUsesOnlyWeightsInsideThePicture) {
  TBitmap32 b;
  Load(b, {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}});
  const float box[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(Red(b.FilterPixel(box, 1, 1, 1)), 50);
  EXPECT_EQ(Red(b.FilterPixel(box, 1, 0, 0)), 30);  // (10 + 20 + 40 + 50) / 4
  const float right[9] = {0, 0, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(Red(b.FilterPixel(right, 1, 0, 2)), 80);
  EXPECT_EQ(Red(b.FilterPixel(right, 1, 2, 2)), 90);  // no weight inside: the pixel itself
}

// Resampling takes its four pixels straight from the rows where they lie inside the picture and
// through the extrapolation elsewhere; either way each target pixel is exactly the bilinear
// sample at its place.
TEST(Sampling, ResamplingAgreesWithSingleSamplesInsideAndOutside) {
  TBitmap32 src;
  src.SetSize(7, 5);
  TRandom random(3);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) src.SetPixelWord(x, y, uint32_t(random.Next()) << 17 ^ uint32_t(random.Next()) << 3);
  struct Case {
    int w, h;
    float ou, ov, eu, ev;
  } cases[] = {{13, 9, 0, 0, 1, 1}, {3, 2, 0, 0, 1, 1}, {11, 6, -0.3f, 0.2f, 1.5f, 1.1f}, {5, 7, 0.9f, -0.5f, 0.4f, 0.6f}};
  for (const Case& c : cases) {
    TBitmap32 dst;
    dst.SetSize(c.w, c.h);
    src.ResampleRegionTo(dst, c.ou, c.ov, c.eu, c.ev);
    for (int i = 0; i < c.h; ++i)
      for (int j = 0; j < c.w; ++j) {
        float u = c.ou + static_cast<float>(j) / static_cast<float>(c.w - 1) * c.eu;
        float v = c.ov + static_cast<float>(i) / static_cast<float>(c.h - 1) * c.ev;
        ASSERT_EQ(dst.PixelWord(j, i), src.SampleBilinear(u, v)) << c.w << "x" << c.h << " at " << j << "," << i;
      }
  }
}
