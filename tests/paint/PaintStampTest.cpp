// One paint stamp on its own: the brush's coverage is the grey level of its picture resampled to
// the width, and a stamp changes exactly the pixels of the brush's part on the texture, by the
// blend the paint tool gives, whether the brush is small or far wider than the texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <functional>

#include "foundation/heightmap/SelectionMask.h"
#include "foundation/image/Bitmap32.h"
#include "texture/HeightMapLayer.h"
#include "tools/paint/PaintStamp.h"

namespace {

std::unique_ptr<TBitmap32> Picture(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& colour) {
  auto image = std::make_unique<TBitmap32>();
  image->SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) image->SetPixelWord(x, y, colour(x, y));
  return image;
}

uint32_t Grey(int32_t g) { return 0xFF000000u | uint32_t(g) | uint32_t(g) << 8 | uint32_t(g) << 16; }

TEST(BrushCoverage, IsTheGreyMeanOfTheResampledPicture) {
  // Opaque pictures (as the brush dialog stores them): only the grey level counts.
  const auto pictureOwned = Picture(3, 2, [](int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(30 * x) | uint32_t(60 * y) << 8 | uint32_t(90) << 16;
  });
  const TBitmap32& picture = *pictureOwned;
  TBrushCoverage brush;
  brush.SetPicture(picture);
  brush.SetWidth(3);  // rows sample 0 and 1 of the picture at 0, 0.5 and 1
  const uint8_t* top = brush.Row(0, 0, 3);
  EXPECT_EQ(top[0], 30);               // (0 + 0 + 90) / 3
  EXPECT_EQ(top[2], (60 + 0 + 90) / 3);
  EXPECT_EQ(brush.Row(2, 2, 3)[0], (60 + 60 + 90) / 3);
  EXPECT_EQ(brush.Row(1, 0, 1)[0], (0 + 30 + 90) / 3);  // half way down column 0
  // The same picture at its own size takes each pixel alone; a part of a row is that part.
  const auto rampOwned = Picture(7, 1, [](int32_t x, int32_t) { return Grey(40 * x); });
  const TBitmap32& ramp = *rampOwned;
  brush.SetPicture(ramp);
  brush.SetWidth(7);
  for (int32_t j = 0; j < 7; ++j) EXPECT_EQ(brush.Row(0, j, j + 1)[0], 40 * j) << j;
  // Wide brushes keep no rows once released; an empty picture covers nothing.
  brush.SetWidth(TBrushCoverage::CachedWidthLimit + 1);
  EXPECT_EQ(brush.Row(5, 10, 12)[1], int(40.0f * 6 * 11 / 1024));  // the ramp stretched
  brush.Release();
  EXPECT_LT(brush.HeldBytes(), size_t(64 * 1024));
  brush.SetPicture(TBitmap32());
  EXPECT_TRUE(brush.Empty());
}

// The stamp against the formula written out: pixel (left + j, top + i) inside the texture takes
// the source pixel of brush pixel (j, i) by m = coverage / 255 x strength; the hand-paint bitmap
// the source pixel with alpha m; pixels of coverage 0 or outside the selection stay.
TEST(PaintStamp, ChangesExactlyTheBrushsPartOnTheTexture) {
  struct TCase {
    const char* Name;
    int32_t Width;
    int32_t Left, Top;
    float Scale;
    bool Selection;
  };
  const TCase cases[] = {
      {"inside", 8, 5, 6, 1.0f, false},
      {"over the top-left corner", 8, -3, -5, 2.0f, false},
      {"over the bottom-right corner", 9, 28, 27, 0.5f, false},
      {"wider than the texture", 100, -40, -35, 1.0f, false},
      {"with a selection", 12, 10, 10, 1.0f, true},
  };
  const auto sourceOwned = Picture(5, 3, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(50 * x) | uint32_t(90 * y) << 8; });
  const TBitmap32& source = *sourceOwned;
  // A ring: grey 0 in the middle and at the corners.
  const auto pictureOwned = Picture(16, 16, [](int32_t x, int32_t y) {
    const float d = std::hypot(x - 7.5f, y - 7.5f);
    return Grey(d < 3 || d > 8 ? 0 : 200);
  });
  const TBitmap32& picture = *pictureOwned;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto textureOwned = Picture(32, 32, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(4 * x) << 16 | uint32_t(3 * y); });
    TBitmap32& texture = *textureOwned;
    TBitmap32 paint;
    paint.SetSize(32, 32);
    paint.Clear();
    TSelectionMask selection(32, 32);
    selection.SelectRect(0, 0, 16, 32, true);
    TBrushCoverage brush;
    brush.SetPicture(picture);
    brush.SetWidth(c.Width);
    const float ox = float(c.Left) + 0.3f, oy = float(c.Top) + 0.6f;

    TBitmap32 expected, expectedPaint;
    expected.Assign(texture);
    expectedPaint.Assign(paint);
    for (int32_t i = 0; i < c.Width; ++i)
      for (int32_t j = 0; j < c.Width; ++j) {
        const int32_t x = c.Left + j, y = c.Top + i;
        if (x < 0 || y < 0 || x >= 32 || y >= 32) continue;
        if (c.Selection && !selection.IsSelected(x, y)) continue;
        const uint8_t a = brush.Row(i, j, j + 1)[0];
        if (a == 0) continue;
        auto wrap = [](float v, int32_t n) {
          int32_t k = int32_t(std::fmod(v, float(n)));
          return k < 0 ? k + n : k;
        };
        const uint8_t* s = source.GetPixel(wrap((j + ox) * c.Scale, 5), wrap((i + oy) * c.Scale, 3));
        const float m = a / 255.0f * 0.75f;
        uint8_t* d = expected.GetPixel(x, y);
        for (int k = 0; k < 3; ++k) d[k] = uint8_t(m * s[k] + (1 - m) * d[k]);
        d[3] = 255;
        // The hand paint: the source alone, its alpha the share covered.
        uint8_t* p = expectedPaint.GetPixel(x, y);
        for (int k = 0; k < 3; ++k) p[k] = s[k];
        p[3] = uint8_t(std::clamp(int(m * 255 + 0.5f), 1, 255));
      }
    const TAreaRect r = StampPaint(texture, &paint, c.Selection ? &selection : nullptr, source, c.Scale, ox, oy, brush,
                                   c.Left, c.Top, 0.75f);
    ASSERT_TRUE(r.Set);
    EXPECT_EQ(r, (TAreaRect{std::max(c.Left, 0), std::max(c.Top, 0), std::min(c.Left + c.Width, 32), std::min(c.Top + c.Width, 32)}));
    EXPECT_EQ(0, std::memcmp(texture.Pixels(), expected.Pixels(), texture.Size()));
    EXPECT_EQ(0, std::memcmp(paint.Pixels(), expectedPaint.Pixels(), paint.Size()));
  }
  // Wholly beside the texture: nothing, and no rectangle.
  auto textureOwned = Picture(8, 8, [](int32_t, int32_t) { return 0xFF404040u; });
  TBitmap32& texture = *textureOwned;
  TBrushCoverage brush;
  brush.SetPicture(picture);
  brush.SetWidth(4);
  EXPECT_FALSE(StampPaint(texture, nullptr, nullptr, source, 1, 0, 0, brush, 8, 0, 1.0f).Set);
}

// Soft strokes made over one picture and laid over another give what the same strokes make on
// the other: a layer painted on its white stand-in, built later with a coloured texture, shows no
// white around its paint. Painted over pixels already painted whole, the paint is what the
// texture became.
TEST(PaintStamp, HandPaintBlendsIntoWhatItIsLaidOver) {
  const auto sourceOwned = Picture(4, 4, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(20 + 40 * x) | uint32_t(30 * y) << 16; });
  const auto pictureOwned = Picture(16, 16, [](int32_t x, int32_t y) {
    return Grey(std::clamp(int(255 - 30 * std::hypot(x - 7.5f, y - 7.5f)), 0, 255));  // a soft round brush
  });
  TBrushCoverage brush;
  brush.SetPicture(*pictureOwned);
  brush.SetWidth(12);
  const uint32_t white = 0xFFFFFFFFu, ground = 0xFF205080u;
  auto painted = [&](uint32_t under, TBitmap32& paint) {
    auto texture = Picture(24, 24, [&](int32_t, int32_t) { return under; });
    paint.SetSize(24, 24);
    paint.Clear();
    for (const int32_t at : {2, 6, 9})  // three overlapping stamps of strength 0.5
      StampPaint(*texture, &paint, nullptr, *sourceOwned, 1.0f, float(at), float(at), brush, at, at, 0.5f);
    return texture;
  };
  TBitmap32 onWhite, onGround;
  painted(white, onWhite);
  const auto direct = painted(ground, onGround);

  THeightMapLayer layer;
  const auto built = Picture(24, 24, [&](int32_t, int32_t) { return ground; });
  layer.SetGeneratedTexture(*built);
  layer.GetOrCreatePaintBitmap(24, 24)->Assign(onWhite);
  TBitmap32 shown;
  layer.GetTextureWithPaint(shown);
  int worst = 0;
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 24; ++x)
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(shown.GetPixel(x, y)[c] - direct->GetPixel(x, y)[c]));
  EXPECT_LE(worst, 3);

  // A pixel painted whole takes the texture's new colour, whatever was under it.
  TBitmap32 paint;
  auto texture = Picture(4, 4, [](int32_t, int32_t) { return 0xFF646464u; });
  paint.SetSize(4, 4);
  paint.Fill(0xFF0A0A0Au);
  TBrushCoverage full;
  full.SetPicture(*Picture(4, 4, [](int32_t, int32_t) { return Grey(255); }));
  full.SetWidth(4);
  StampPaint(*texture, &paint, nullptr, *sourceOwned, 1.0f, 0, 0, full, 0, 0, 0.5f);
  EXPECT_EQ(paint.PixelWord(1, 2), texture->PixelWord(1, 2));
}

}  // namespace
