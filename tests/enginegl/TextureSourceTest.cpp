// Texture image sources: reader chosen by extension, lent buffers, copies and records.
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>

#include "GLTestSupport.h"
#include "foundation/Streams.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/TextureSource.h"
#include "support/TestSupport.h"

namespace {

void Put32(std::vector<unsigned char>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void Chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  std::vector<unsigned char> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A 2 x 1 RGB PNG of the two given colours.
std::vector<unsigned char> TinyPng(uint32_t first, uint32_t second) {
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  std::vector<unsigned char> ihdr;
  Put32(ihdr, 2);
  Put32(ihdr, 1);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  unsigned char raw[7] = {0, static_cast<unsigned char>(first), static_cast<unsigned char>(first >> 8),
                          static_cast<unsigned char>(first >> 16), static_cast<unsigned char>(second),
                          static_cast<unsigned char>(second >> 8), static_cast<unsigned char>(second >> 16)};
  uLongf size = compressBound(sizeof raw);
  std::vector<unsigned char> packed(size);
  compress(packed.data(), &size, raw, sizeof raw);
  packed.resize(size);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace

TEST(BitmapTextureSource, ReaderFollowsTheExtension) {
  TTempDir dir;
  TBitmap32 picture;
  picture.SetSize(2, 1);
  picture.SetPixelWord(0, 0, Rgba(255, 0, 0));
  picture.SetPixelWord(1, 0, Rgba(0, 0, 255));
  ASSERT_TRUE(picture.SaveTGA(dir.File("t.tga"), 24));
  ASSERT_TRUE(picture.SaveTGA(dir.File("T2.TGA"), 24));
  ASSERT_TRUE(picture.SaveBMP(dir.File("b.bmp")));
  ASSERT_TRUE(picture.SaveJPEG(dir.File("j.jpg")));
  WriteFileBytes(dir.File("terrain.PNG"), TinyPng(Rgba(255, 0, 0), Rgba(0, 0, 255)));
  WriteFileBytes(dir.File("c.ppm"), {'P', '6', '\n', '2', ' ', '1', '\n', '2', '5', '5', '\n', 255, 0, 0, 0, 0, 255});
  WriteFileBytes(dir.File("g.pgm"), {'P', '5', '\n', '2', ' ', '1', '\n', '2', '5', '5', '\n', 200, 20});
  std::filesystem::create_directory(dir.Path() / "maps.png");
  ASSERT_TRUE(picture.SaveTGA(dir.File("maps.png/d.tga"), 24));
  // A picture behind a name that says something else is refused, not misread.
  ASSERT_TRUE(picture.SaveTGA(dir.File("fake.png"), 24));

  struct Case {
    const char* name;
    bool ok;
    uint32_t second;
  } cases[] = {
      {"t.tga", true, Rgba(0, 0, 255)},       {"T2.TGA", true, Rgba(0, 0, 255)},
      {"b.bmp", true, Rgba(0, 0, 255)},       {"terrain.PNG", true, Rgba(0, 0, 255)},
      {"c.ppm", true, Rgba(0, 0, 255)},       {"g.pgm", true, Rgba(20, 20, 20)},
      {"maps.png/d.tga", true, Rgba(0, 0, 255)}, {"fake.png", false, 0},
      {"t.Tga", false, 0},                    {"missing.tga", false, 0},
  };
  for (const Case& c : cases) {
    TBitmapTextureSource source(nullptr);
    bool ok = source.LoadFromFile(dir.File(c.name).c_str(), false);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (ok) {
      EXPECT_EQ(source.GetWidth(), 4) << c.name;  // widths padded to a multiple of 4
      EXPECT_EQ(source.GetHeight(), 1) << c.name;
      EXPECT_EQ(source.GetBitmap(0)->PixelWord(1, 0), c.second) << c.name;
    }
  }
  TBitmapTextureSource jpeg(nullptr);
  ASSERT_TRUE(jpeg.LoadFromFile(dir.File("j.jpg").c_str(), false));
  EXPECT_EQ(jpeg.GetHeight(), 1);
  TBitmapTextureSource none(nullptr);
  EXPECT_FALSE(none.LoadFromFile(nullptr, false));
}

TEST(BitmapTextureSource, UnknownExtensionKeepsPixelsButSetsRowOrder) {
  TBitmapTextureSource source(nullptr);
  TBitmap32& b = *source.GetBitmap(0);
  b.SetSize(4, 2);
  b.Fill(Rgba(1, 2, 3));
  EXPECT_FALSE(source.LoadFromFile("picture.gif", true));
  EXPECT_TRUE(b.BottomUp());
  EXPECT_EQ(b.PixelWord(3, 1), Rgba(1, 2, 3));
}

TEST(BitmapTextureSource, LentBufferOutlivesTheSource) {
  TBitmap32 lent;
  lent.SetSize(4, 1);
  lent.Fill(Rgba(9, 9, 9));
  {
    TBitmapTextureSource source(nullptr);
    source.SetBitmap(0, &lent);
    EXPECT_FALSE(source.OwnsBitmap());
    EXPECT_EQ(source.GetBitmap(5), &lent);
    EXPECT_EQ(source.GetWidth(), 4);
    source.SetBitmap(0, &lent);  // handing the same buffer again changes nothing
  }
  EXPECT_EQ(lent.PixelWord(3, 0), Rgba(9, 9, 9));
  // Its own buffer handed back stays owned and alive.
  TBitmapTextureSource own(nullptr);
  own.SetBitmap(0, own.GetBitmap(0));
  EXPECT_TRUE(own.OwnsBitmap());
}

TEST(BitmapTextureSource, CloneAndAssignCopyPixels) {
  TTexture* owner = reinterpret_cast<TTexture*>(0x10);
  TBitmapTextureSource source(owner);
  source.GetBitmap(0)->SetSize(4, 1);
  source.GetBitmap(0)->Fill(Rgba(5, 6, 7));
  std::unique_ptr<TTextureSource> copy(source.Clone());
  source.GetBitmap(0)->Fill(Rgba(0, 0, 0));
  EXPECT_EQ(copy->GetOwner(), owner);
  EXPECT_EQ(copy->GetBitmap(0)->PixelWord(3, 0), Rgba(5, 6, 7));
  EXPECT_EQ(copy->GetTarget(), uint32_t(GL_TEXTURE_2D));

  TBitmapTextureSource other(nullptr);
  other.Assign(static_cast<TBitmapTextureSource&>(*copy));
  EXPECT_EQ(other.GetOwner(), owner);
  EXPECT_EQ(other.GetBitmap(0)->PixelWord(0, 0), Rgba(5, 6, 7));
}

TEST(BitmapTextureSource, RecordRoundTripAndDamage) {
  TBitmapTextureSource source(nullptr);
  source.GetBitmap(0)->SetSize(4, 2);
  source.GetBitmap(0)->Fill(Rgba(1, 2, 3, 4));
  TSimpleByteArray bytes;
  {
    TOMemStream out(bytes);
    source.Write(out);
  }
  ASSERT_EQ(bytes.Size, 8 + 20 + 4 * 2 * 4);
  const uint8_t* data = bytes.Data;
  EXPECT_EQ(data[0] | data[4], 0);  // two versions 0

  TBitmapTextureSource back(nullptr);
  TIMemStream in(data, bytes.Size);
  back.Read(in);
  EXPECT_EQ(back.GetWidth(), 4);
  EXPECT_EQ(back.GetBitmap(0)->PixelWord(3, 1), Rgba(1, 2, 3, 4));

  for (int versionAt : {0, 4}) {
    std::vector<uint8_t> newer(data, data + bytes.Size);
    newer[versionAt] = 1;
    TBitmapTextureSource s(nullptr);
    TIMemStream stream(newer.data(), static_cast<int32_t>(newer.size()));
    EXPECT_THROW(s.Read(stream), EStreamVersionError) << versionAt;
  }
  for (int32_t n = 0; n < bytes.Size; ++n) {
    TBitmapTextureSource s(nullptr);
    TIMemStream stream(data, n);
    EXPECT_THROW(s.Read(stream), EStreamError) << n;
  }
}
