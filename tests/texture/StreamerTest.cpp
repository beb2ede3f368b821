#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "foundation/Streams.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "support/TestSupport.h"
#include "texture/TextureStreamer.h"

namespace {

// A picture whose pixel (x, y) has red 10x + y + 1, green 100 + y, blue 200 - x.
TDibBitmap Picture(int32_t width, int32_t height, TPixelFormat format) {
  TDibBitmap bitmap(width, height, format);
  int32_t step = format == TPixelFormat::pf32Bit ? 4 : 3;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = bitmap.ScanLine(y) + x * step;
      p[0] = static_cast<uint8_t>(200 - x), p[1] = static_cast<uint8_t>(100 + y), p[2] = static_cast<uint8_t>(10 * x + y + 1);
    }
  return bitmap;
}

uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

std::vector<uint8_t> Record(int32_t version, int32_t width, int32_t height, int32_t bpp, std::vector<uint8_t> pixels) {
  TSimpleByteArray bytes;
  {
    TOMemStream out(bytes);
    out << version << width << height << bpp;
    if (!pixels.empty()) out.WriteData(pixels.data(), static_cast<int32_t>(pixels.size()));
  }
  return std::vector<uint8_t>(bytes.Data, bytes.Data + bytes.Size);
}

TTextureStreamer ReadRecord(const std::vector<uint8_t>& record) {
  TTextureStreamer streamer;
  TIMemStream in(record.data(), static_cast<int64_t>(record.size()));
  streamer.Read(in);
  return streamer;
}

}  // namespace

TEST(TextureStreamer, WritesBottomUpPaddedBitmapFiles) {
  TTempDir dir;
  struct Case {
    int32_t width, height;
    TPixelFormat format;
    uint32_t stride, size;
  } cases[] = {
      {3, 2, TPixelFormat::pf24Bit, 12, 78},  // 9 bytes of pixels and 3 of padding per row
      {4, 2, TPixelFormat::pf32Bit, 12, 78},  // no padding
      {5, 3, TPixelFormat::pf24Bit, 16, 102},
      {0, 0, TPixelFormat::pf24Bit, 0, 54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    TTextureStreamer streamer;
    streamer.SetFromBitmap(Picture(c.width, c.height, c.format));
    ASSERT_EQ(streamer.BytesPerPixel(), 3);
    if (c.width > 0) {  // the buffer holds red, green, blue of the top row first
      EXPECT_EQ(streamer.Data()[0], 1);
      EXPECT_EQ(streamer.Data()[1], 100);
      EXPECT_EQ(streamer.Data()[2], 200);
    }
    std::string path = dir.File("t.bmp");
    ASSERT_TRUE(streamer.SaveToFiles(path.c_str(), nullptr));
    std::vector<unsigned char> b = ReadFileBytes(path);
    ASSERT_EQ(b.size(), c.size);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    const uint32_t header[] = {c.size, 0, 54, 40, uint32_t(c.width), uint32_t(c.height), 1 | 24 << 16, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < std::size(header); ++i) EXPECT_EQ(U32(b, 2 + 4 * i), header[i]) << i;
    for (int32_t row = 0; row < c.height; ++row) {
      int32_t y = c.height - 1 - row;  // the first stored row is the bottom one
      for (int32_t x = 0; x < c.width; ++x) {
        size_t at = 54 + row * c.stride + 3 * x;
        EXPECT_EQ(b[at], 200 - x);
        EXPECT_EQ(b[at + 1], 100 + y);
        EXPECT_EQ(b[at + 2], 10 * x + y + 1);
      }
      for (uint32_t pad = 3 * c.width; pad < c.stride; ++pad) EXPECT_EQ(b[54 + row * c.stride + pad], 0);
    }
  }
}

// ImageMagick reads the written file back to the same colours.
TEST(TextureStreamer, AnIndependentReaderAgrees) {
  TTempDir dir;
  TTextureStreamer streamer;
  streamer.SetFromBitmap(Picture(7, 5, TPixelFormat::pf24Bit));
  std::string path = dir.File("check.bmp");
  ASSERT_TRUE(streamer.SaveToFiles(path.c_str()));
  std::string raw = dir.File("check.rgb");
  ASSERT_EQ(RunCommand("convert " + path + " -depth 8 rgb:" + raw), 0);
  std::vector<unsigned char> rgb = ReadFileBytes(raw);
  EXPECT_EQ(rgb, std::vector<unsigned char>(streamer.Data().begin(), streamer.Data().end()));
}

TEST(TextureStreamer, FailedSaveIsReported) {
  TTempDir dir;
  TTextureStreamer streamer;
  streamer.SetFromBitmap(Picture(2, 2, TPixelFormat::pf24Bit));
  EXPECT_FALSE(streamer.SaveToFiles(dir.File("missing/t.bmp").c_str()));
  // A folder in the way is not replaced.
  std::filesystem::create_directory(dir.File("taken.bmp"));
  EXPECT_FALSE(streamer.SaveToFiles(dir.File("taken.bmp").c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken.bmp")));
}

TEST(TextureStreamer, EmbeddedImagesIntoImageBuffers) {
  struct Case {
    int32_t bpp;
    std::vector<uint8_t> pixels;  // two pixels
    uint32_t first, second;
  } cases[] = {
      // One and two bytes fill the low bytes of the word; the rest stays 0.
      {1, {200, 100}, 0x000000C8, 0x00000064},
      {2, {0x34, 0x92, 0xFF, 0x7F}, 0x00009234, 0x00007FFF},
      {3, {255, 0, 0, 1, 2, 3}, 0x000000FF, 0x00030201},
      {4, {1, 2, 3, 4, 5, 6, 7, 8}, 0x04030201, 0x08070605},
  };
  for (const Case& c : cases) {
    TTextureStreamer streamer = ReadRecord(Record(0, 2, 1, c.bpp, c.pixels));
    ASSERT_EQ(streamer.Width(), 2);
    TBitmap32 bitmap;
    bitmap.SetSize(5, 5);
    streamer.CopyToBitmap32(bitmap);
    ASSERT_EQ(bitmap.Width(), 2);
    ASSERT_EQ(bitmap.Height(), 1);
    EXPECT_EQ(bitmap.PixelWord(0, 0), c.first) << c.bpp;
    EXPECT_EQ(bitmap.PixelWord(1, 0), c.second) << c.bpp;
  }
  // A buffer that pads its width gets black padding.
  TBitmap32 padded(true);
  ReadRecord(Record(0, 2, 2, 3, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9})).CopyToBitmap32(padded);
  ASSERT_EQ(padded.Width(), 4);
  EXPECT_EQ(padded.PixelWord(1, 1), 0x00090909u);
  EXPECT_EQ(padded.PixelWord(3, 1), 0u);
}

// Sizes read from a record are checked before anything is allocated; a failed read leaves the
// streamer as it was.
TEST(TextureStreamer, BadEmbeddedRecordsFailCleanly) {
  const std::vector<uint8_t> valid = Record(0, 3, 2, 3, std::vector<uint8_t>(18, 7));
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
  } cases[] = {
      {"negative width", Record(0, -1, 2, 3, {})},
      {"negative height", Record(0, 2, -5, 1, {})},
      {"no bytes per pixel", Record(0, 2, 2, 0, std::vector<uint8_t>(16))},
      {"five bytes per pixel", Record(0, 1, 1, 5, std::vector<uint8_t>(5))},
      {"product past 32 bits", Record(0, 0x10000, 0x10001, 4, {})},
      {"more pixels than bytes", Record(0, 1000, 1000, 3, std::vector<uint8_t>(100))},
      // Once accepted as an empty image whose copy then walked 2^31 rows (41 s for 131 bytes).
      {"0 x 2147483647", Record(0, 0, INT32_MAX, 1, {})},
      {"2147483647 x 0", Record(0, INT32_MAX, 0, 4, {})},
      {"0 x one past the picture limit", Record(0, 0, 16385, 2, {})},
      {"one past the picture limit x 1", Record(0, 16385, 1, 1, std::vector<uint8_t>(16385))},
  };
  for (const Case& c : cases) {
    TTextureStreamer streamer = ReadRecord(valid);
    TIMemStream in(c.record.data(), static_cast<int64_t>(c.record.size()));
    EXPECT_THROW(streamer.Read(in), EStreamFormatError) << c.what;
    EXPECT_EQ(streamer.Width(), 3) << c.what;
    EXPECT_EQ(streamer.Data().size(), 18u) << c.what;
  }
  std::vector<uint8_t> newer = Record(1, 1, 1, 1, {5});
  TIMemStream in(newer.data(), static_cast<int64_t>(newer.size()));
  TTextureStreamer streamer;
  EXPECT_THROW(streamer.Read(in), EStreamVersionError);

  for (size_t n = 0; n < valid.size(); ++n) {
    TTextureStreamer cut;
    TIMemStream part(valid.data(), static_cast<int64_t>(n));
    EXPECT_THROW(cut.Read(part), EStreamError) << n;
    EXPECT_EQ(cut.Width(), 0);
  }
  EXPECT_EQ(ReadRecord(valid).Data(), std::vector<uint8_t>(18, 7));
  EXPECT_EQ(ReadRecord(Record(0, 0, 9, 2, {})).Height(), 9);  // an empty image is fine
  EXPECT_EQ(ReadRecord(Record(0, 16384, 1, 1, std::vector<uint8_t>(16384))).Width(), 16384);
}

// An image with no columns or no rows gives an empty image buffer of that size; no row is
// visited, so its other side costs nothing.
TEST(TextureStreamer, EmptyEmbeddedImagesCopyNoRows) {
  struct Case {
    int32_t width, height;
  } cases[] = {{0, 0}, {0, 16384}, {16384, 0}, {0, 9}};
  for (const Case& c : cases) {
    TTextureStreamer streamer = ReadRecord(Record(0, c.width, c.height, 3, {}));
    for (bool pad : {false, true}) {
      TBitmap32 bitmap(pad);
      bitmap.SetSize(3, 3);
      streamer.CopyToBitmap32(bitmap);
      EXPECT_TRUE(bitmap.IsEmpty()) << c.width << " x " << c.height;
      EXPECT_EQ(bitmap.Size(), 0) << c.width << " x " << c.height;
    }
  }
}
