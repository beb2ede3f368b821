// Crafted inputs of a few bytes that once made a picture reader allocate or loop far beyond what
// the bytes could describe; each must now fail cleanly, and the valid neighbours still load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/CheckedSize.h"
#include "foundation/Streams.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/BitmapFiles.h"
#include "foundation/image/DibBitmap.h"
#include "support/TestSupport.h"

namespace {

using TBytes = std::vector<unsigned char>;

void Put16(TBytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(TBytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// An 8-bit run-length BMP with a two-entry palette (black, white) and the given data.
TBytes RleBmp(int32_t width, int32_t height, const TBytes& data) {
  const uint32_t offset = 14 + 40 + 8;
  TBytes b = {'B', 'M'};
  Put32(b, uint32_t(offset + data.size()));
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, uint32_t(width));
  Put32(b, uint32_t(height));
  Put16(b, 1);
  Put16(b, 8);
  Put32(b, 1);  // run-length, 8 bits
  Put32(b, uint32_t(data.size()));
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 2);  // colours used
  Put32(b, 0);
  Put32(b, 0x00000000);
  Put32(b, 0x00FFFFFF);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TBytes Join(TBytes a, const TBytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Run-length codes that paint a whole row of the width with index 1, in runs of 255 at most.
TBytes PaintedRow(int32_t width) {
  TBytes codes;
  for (int32_t left = width; left > 0; left -= 255) {
    codes.push_back(uint8_t(std::min(left, 255)));
    codes.push_back(1);
  }
  return codes;
}

TEST(ReaderLimits, RunLengthBmpEndOfPictureOnlyOnTheLastRow) {
  // Codes: {n, v} a run of n pixels of index v; {0, 0} end of line; {0, 1} end of picture;
  // {0, 2, dx, dy} move right and up.
  struct Case {
    const char* what;
    int32_t width, height;
    TBytes data;
    bool loads;
  } cases[] = {
      // The file that once loaded as a 1.97 GB picture from 61 bytes.
      {"end of picture only, 4 x 100728834", 4, 100728834, {0, 1}, false},
      {"end of picture only, 4 x 16", 4, 16, {0, 1}, false},
      {"end of picture only, 16384 x 16384", 16384, 16384, {0, 1}, false},
      {"end of picture after the first of three rows", 4, 3, {4, 1, 0, 0, 0, 1}, false},
      {"end of picture on the second of three rows", 4, 3, {4, 1, 0, 0, 4, 1, 0, 1}, false},
      {"no code at all", 4, 2, {}, false},
      {"wider than the picture limit", int32_t(kMaxPictureSide) + 1, 1, {0, 1}, false},
      {"moved to the last row, then end of picture", 4, 3, {0, 2, 0, 2, 0, 1}, true},
      {"end of picture on the last row", 4, 2, {4, 1, 0, 0, 2, 1, 0, 1}, true},
      {"end of picture on a one-row picture", 4, 1, {0, 1}, true},
      {"end of line after every row", 4, 2, {4, 1, 0, 0, 4, 0, 0, 0}, true},
      {"end of line after every row, then end of picture", 4, 2, {4, 1, 0, 0, 4, 0, 0, 0, 0, 1}, true},
      {"a row at the picture limit", int32_t(kMaxPictureSide), 1, Join(PaintedRow(int32_t(kMaxPictureSide)), {0, 1}),
       true},
  };
  TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir.File("rle.bmp");
    WriteFileBytes(path, RleBmp(c.width, c.height, c.data));
    TBitmap32 b;
    EXPECT_EQ(b.LoadBMP(path), c.loads);
    if (c.loads) {
      EXPECT_EQ(b.Width(), c.width);
      EXPECT_EQ(b.Height(), c.height);
    } else {
      EXPECT_TRUE(b.IsEmpty());
    }
    // The same file reaches a heightmap import through the loader by name.
    TDibBitmap dib(1, 1, TPixelFormat::pf24Bit);
    EXPECT_EQ(LoadBitmapByName(path, dib), c.loads);
    if (!c.loads) {
      EXPECT_EQ(dib.Width(), 1);
    }
  }
  // The last row reached by the data, then end of picture: rows the data skipped stay index 0.
  std::string path = dir.File("rle.bmp");
  WriteFileBytes(path, RleBmp(2, 2, {2, 1, 0, 0, 1, 1, 0, 1}));
  TBitmap32 b(false);
  ASSERT_TRUE(b.LoadBMP(path));
  int white = 0;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) white += (b.PixelWord(x, y) & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_EQ(white, 3);
}

TEST(ReaderLimits, RunLengthBmpLargerThanItsDataCanPaintIsRefused) {
  // Every row costs at least a two-byte line end: a picture with more pixels than half a row of the
  // widest picture for each byte of its data is refused before it is allocated, while a picture of
  // unpainted rows (line ends only) still loads.
  TBytes moves;  // down 255 rows at a time to the last of 16384 rows
  for (int32_t y = 0; y + 255 < 16384; y += 255) moves.insert(moves.end(), {0, 2, 0, 255});
  moves.insert(moves.end(), {0, 2, 0, uint8_t((16384 - 1) % 255), 0, 1});
  TBytes lineEnds;  // 209 rows each ended at once: blank, and as long as its rows need
  for (int32_t y = 0; y + 1 < 209; ++y) lineEnds.insert(lineEnds.end(), {0, 0});
  lineEnds.insert(lineEnds.end(), {0, 1});
  TBytes painted;  // every pixel of 4 rows of 1020 painted in runs of 255
  for (int32_t y = 0; y < 4; ++y) painted = Join(Join(painted, PaintedRow(1020)), {0, 0});
  struct Case {
    const char* what;
    int32_t width, height;
    TBytes data;
    bool loads;
  } cases[] = {
      {"16384 x 16384 reached by moves", 16384, 16384, moves, false},
      {"15621 x 209 of line ends only", 15621, 209, lineEnds, true},
      {"1020 x 4 painted in runs of 255", 1020, 4, painted, true},
      {"4 x 3 moved to the last row", 4, 3, {0, 2, 0, 2, 0, 1}, true},
  };
  TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("rle.bmp");
    WriteFileBytes(path, RleBmp(c.width, c.height, c.data));
    TBitmap32 b;
    EXPECT_EQ(b.LoadBMP(path), c.loads);
    EXPECT_EQ(b.IsEmpty(), !c.loads);
    TDibBitmap dib(1, 1, TPixelFormat::pf24Bit);
    EXPECT_EQ(LoadBitmapByName(path, dib), c.loads);
  }
}

// ---- JPEG ----

// A small valid JPEG written by our own writer.
TBytes SmallJpeg() {
  TBitmap32 picture;
  picture.SetSize(64, 48);
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) picture.SetPixelWord(x, y, 0xFF000000u | uint32_t(x * 4) << 8 | uint32_t(y * 5));
  std::vector<uint8_t> out;
  EXPECT_TRUE(picture.SaveJPEGToMemory(out));
  return TBytes(out.begin(), out.end());
}

// Offset of the first byte after the marker segment that starts with FF `code`.
size_t AfterSegment(const TBytes& jpeg, uint8_t code) {
  for (size_t i = 2; i + 3 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == code) return i + 2 + (size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
  ADD_FAILURE() << "no marker " << int(code);
  return jpeg.size();
}

// The same file with the size in its frame header changed.
TBytes Resized(TBytes jpeg, uint16_t width, uint16_t height) {
  for (size_t i = 2; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
      jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
      return jpeg;
    }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

TEST(ReaderLimits, JpegWhoseScanStopsEarlyFails) {
  const TBytes whole = SmallJpeg();
  ASSERT_GT(whole.size(), 100u);
  const size_t scan = AfterSegment(whole, 0xDA);
  ASSERT_LT(scan + 8, whole.size());
  const TBytes head(whole.begin(), whole.begin() + scan);
  const TBytes someData(whole.begin() + scan, whole.begin() + scan + 6);
  const TBytes endOfPicture = {0xFF, 0xD9};
  struct Case {
    const char* what;
    TBytes bytes;
    bool loads;
  } cases[] = {
      {"the whole file", whole, true},
      {"scan data then the end marker", Join(Join(head, someData), endOfPicture), false},
      {"scan data then a restart marker", Join(Join(head, someData), {0xFF, 0xD0}), false},
      {"scan data then a comment", Join(Join(head, someData), {0xFF, 0xFE, 0, 4, 'a', 'b', 0xFF, 0xD9}), false},
      {"no scan data, the end marker", Join(head, endOfPicture), false},
      {"scan data then the end of the file", Join(head, someData), false},
      // The file that once decoded as a 1.9 GB picture: refused by the picture limit.
      {"38661 x 12582, scan stopped by a marker", Resized(Join(Join(head, someData), endOfPicture), 38661, 12582), false},
      // Within the limit, the stopped scan alone makes it fail.
      {"4000 x 4000, scan stopped by a marker", Resized(Join(Join(head, someData), endOfPicture), 4000, 4000), false},
      {"16385 x 1, whole scan", Resized(whole, 16385, 1), false},
  };
  TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap32 fromMemory;
    EXPECT_EQ(fromMemory.LoadJPEGFromMemory(c.bytes.data(), c.bytes.size()), c.loads);
    EXPECT_EQ(fromMemory.IsEmpty(), !c.loads);
    std::string path = dir.File("cut.jpg");
    WriteFileBytes(path, c.bytes);
    TBitmap32 fromFile;
    EXPECT_EQ(fromFile.LoadJPEG(path), c.loads);
    TDibBitmap dib(1, 1, TPixelFormat::pf24Bit);
    EXPECT_EQ(LoadBitmapByName(path, dib), c.loads);
  }
}

TEST(ReaderLimits, JpegPromisingMorePixelsThanItsBytesCanHoldIsRefusedBeforeDecoding) {
  // A frame header of 12288 x 12484 (613 MB as a picture) in front of a small file's tables and
  // a few bytes of scan: refused from the header, before the picture is allocated. A scan spends
  // at least one bit on each 8 x 8 block, so no file holds more than 512 pixels a byte.
  const TBytes whole = SmallJpeg();
  const size_t scan = AfterSegment(whole, 0xDA);
  const TBytes head(whole.begin(), whole.begin() + scan);
  const TBytes someData(whole.begin() + scan, whole.begin() + scan + 6);
  const TBytes huge = Resized(Join(head, someData), 12288, 12484);
  // A header within the bound of the file's size goes on to the decoder, which then fails on the
  // missing scan.
  const size_t side = size_t(std::sqrt(double(huge.size()) * 512));
  const TBytes withinBound = Resized(Join(head, someData), uint16_t(side), uint16_t(side));
  ASSERT_LE(side * side, huge.size() * 512);

  // A flat picture, the best a JPEG compresses, stays well within the bound and loads.
  TBitmap32 flat;
  flat.SetSize(2048, 2048);
  flat.Fill(0xFF406080u);
  std::vector<uint8_t> flatBytes;
  ASSERT_TRUE(flat.SaveJPEGToMemory(flatBytes));
  ASSERT_GT(flatBytes.size() * 512, size_t(2048) * 2048 * 2);

  struct Case {
    const char* what;
    TBytes bytes;
    bool loads;
  } cases[] = {
      {"12288 x 12484 from a few hundred bytes", huge, false},
      {"within the bound, scan cut", withinBound, false},
      {"2048 x 2048 of one colour", TBytes(flatBytes.begin(), flatBytes.end()), true},
  };
  TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap32 fromMemory;
    EXPECT_EQ(fromMemory.LoadJPEGFromMemory(c.bytes.data(), c.bytes.size()), c.loads);
    const std::string path = dir.File("big.jpg");
    WriteFileBytes(path, c.bytes);
    TBitmap32 fromFile;
    EXPECT_EQ(fromFile.LoadJPEG(path), c.loads);
    if (c.loads) {
      EXPECT_EQ(fromFile.Width(), 2048);
    }
  }
}

// ---- The image buffer's own record ----

TBytes ImageRecord(int32_t width, int32_t height, int32_t size, size_t pixelBytes) {
  TSimpleByteArray bytes;
  {
    TOMemStream out(bytes);
    out << int32_t(0) << int32_t(0) << width << height << size;
    std::vector<uint8_t> pixels(pixelBytes, 0x5A);
    if (!pixels.empty()) out.WriteData(pixels.data(), int32_t(pixels.size()));
  }
  return TBytes(bytes.Data, bytes.Data + bytes.Size);
}

TEST(ReaderLimits, ImageRecordSidesWithinThePictureLimit) {
  const int32_t top = int32_t(kMaxPictureSide);
  struct Case {
    const char* what;
    TBytes record;
    bool reads;
  } cases[] = {
      {"0 x 2147483647", ImageRecord(0, INT32_MAX, 0, 0), false},
      {"2147483647 x 0", ImageRecord(INT32_MAX, 0, 0, 0), false},
      {"0 x one past the limit", ImageRecord(0, top + 1, 0, 0), false},
      {"one past the limit x 1", ImageRecord(top + 1, 1, (top + 1) * 4, size_t(top + 1) * 4), false},
      {"0 x the limit", ImageRecord(0, top, 0, 0), true},
      {"the limit x 1", ImageRecord(top, 1, top * 4, size_t(top) * 4), true},
      {"2 x 3", ImageRecord(2, 3, 24, 24), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap32 b;
    b.SetSize(1, 1);
    TIMemStream in(c.record.data(), int64_t(c.record.size()));
    if (c.reads) {
      EXPECT_NO_THROW(b.Read(in));
    } else {
      EXPECT_THROW(b.Read(in), EStreamFormatError);
      EXPECT_EQ(b.Width(), 1);
      EXPECT_EQ(b.Height(), 1);
    }
  }
}

}  // namespace
