#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/image/BitmapFiles.h"
#include "foundation/image/DibBitmap.h"
#include "support/TestSupport.h"

namespace {

// Blue, green, red of pixel (x, y), y = 0 the top row: rows far apart in green, so a picture
// upside down shows even through JPEG, whose colour detail is coarse.
std::vector<int> Colour(int x, int y) { return {x * 4 + 40, y * 60 + 60, x * 3 + y * 5 + 90}; }

TDibBitmap Picture(TPixelFormat format) {
  TDibBitmap b(5, 3, format);
  int bpp = format == TPixelFormat::pf32Bit ? 4 : 3;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      for (int k = 0; k < 3; ++k) b.ScanLine(y)[bpp * x + k] = uint8_t(Colour(x, y)[k]);
  return b;
}

void ExpectPicture(const TDibBitmap& b, int tolerance, const std::string& what) {
  ASSERT_EQ(b.Width(), 5) << what;
  ASSERT_EQ(b.Height(), 3) << what;
  int bpp = b.PixelFormat() == TPixelFormat::pf32Bit ? 4 : 3;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.ScanLine(y)[bpp * x + k], Colour(x, y)[k], tolerance) << what << " " << x << "," << y;
}

}  // namespace

// The extension in any case picks the format; only the name's own extension counts; pictures come
// back with their top row first whatever the file's row order.
TEST(BitmapFiles, SaveAndLoadByTheNamesExtension) {
  TTempDir dir;
  std::filesystem::create_directory(dir.Path() / "maps.png");
  struct Case {
    std::string name;
    int tolerance;
  } cases[] = {{"a.BMP", 0}, {"b.tga", 0}, {"c.Jpeg", 25}, {"d.jpg", 25}, {"maps.png/e.Bmp", 0}};
  for (TPixelFormat format : {TPixelFormat::pf24Bit, TPixelFormat::pf32Bit}) {
    for (const Case& c : cases) {
      ASSERT_TRUE(SaveBitmapByName(Picture(format), dir.File(c.name))) << c.name;
      TDibBitmap back;
      ASSERT_TRUE(LoadBitmapByName(dir.File(c.name), back)) << c.name;
      ExpectPicture(back, c.tolerance, c.name);
    }
  }
  // A PNG made from our BMP by the independent writer reads the same way up.
  ASSERT_EQ(RunCommand("convert '" + dir.File("a.BMP") + "' '" + dir.File("f.PNG") + "'"), 0);
  TDibBitmap png;
  ASSERT_TRUE(LoadBitmapByName(dir.File("f.PNG"), png));
  ExpectPicture(png, 0, "f.PNG");

  // Names that match nothing, and files that do not read, change nothing.
  TDibBitmap keep = Picture(TPixelFormat::pf24Bit);
  EXPECT_FALSE(SaveBitmapByName(keep, dir.File("g.png")));
  EXPECT_FALSE(SaveBitmapByName(keep, dir.File("h.bmp.txt")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("g.png")));
  WriteFileBytes(dir.File("bad.bmp"), {'B', 'M', 1, 2, 3});
  for (const char* name : {"bad.bmp", "missing.tga", "maps.png", "a.BMP.old"}) {
    EXPECT_FALSE(LoadBitmapByName(dir.File(name), keep)) << name;
    ExpectPicture(keep, 0, name);
  }
  EXPECT_FALSE(SaveBitmapByName(keep, dir.File("no folder/x.bmp")));
}
