#include "plugins/common/BmpFile.h"

#include <cstdlib>

#include "foundation/CheckedSize.h"
#include "plugins/common/ByteFile.h"

namespace lwplugin {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
// Larger pictures are refused before anything is allocated: the program's one limit on pictures.
constexpr int64_t kMaxSide = kMaxPictureSide;

uint64_t RowStride(int64_t width, int32_t bits) { return ((uint64_t(width) * bits + 31) / 32) * 4; }

}  // namespace

TBmpImage MakeBmp(int32_t width, int32_t height, int32_t bitsPerPixel) {
  TBmpImage image;
  image.Width = width;
  image.Height = height;
  image.BitsPerPixel = bitsPerPixel;
  image.Pixels.assign(size_t(width) * size_t(height) * (bitsPerPixel / 8), 0);
  if (bitsPerPixel == 8) {
    image.Palette.resize(256 * 4);
    for (int i = 0; i < 256; ++i) {
      image.Palette[4 * i] = image.Palette[4 * i + 1] = image.Palette[4 * i + 2] = uint8_t(i);
      image.Palette[4 * i + 3] = 0;
    }
  }
  return image;
}

std::vector<uint8_t> EncodeBmp(const TBmpImage& image) {
  const int32_t bits = image.BitsPerPixel;
  const uint32_t paletteBytes = bits == 8 ? 256 * 4 : 0;
  const uint32_t stride = uint32_t(RowStride(image.Width, bits));
  const uint32_t imageBytes = stride * uint32_t(image.Height);
  const uint32_t offset = kFileHeaderSize + kInfoHeaderSize + paletteBytes;
  TByteWriter w;
  w.Bytes().reserve(offset + imageBytes);
  w.U8('B');
  w.U8('M');
  w.U32(offset + imageBytes);
  w.U16(0);
  w.U16(0);
  w.U32(offset);
  w.U32(kInfoHeaderSize);
  w.I32(image.Width);
  w.I32(image.Height);  // positive: rows stored bottom-up
  w.U16(1);             // planes
  w.U16(uint16_t(bits));
  w.U32(0);  // no compression
  w.U32(imageBytes);
  w.I32(0);  // no resolution given
  w.I32(0);
  w.U32(bits == 8 ? 256 : 0);  // colours used
  w.U32(0);                    // all colours important
  if (bits == 8) {
    std::vector<uint8_t> palette = image.Palette;
    palette.resize(paletteBytes, 0);
    w.Raw(palette.data(), palette.size());
  }
  const size_t rowBytes = size_t(image.Width) * (bits / 8);
  for (int32_t y = image.Height - 1; y >= 0; --y) {
    w.Raw(image.Row(y), rowBytes);
    w.Zeros(stride - rowBytes);
  }
  return w.Bytes();
}

TBmpImage DecodeBmp(const std::vector<uint8_t>& bytes) {
  TByteReader r(bytes);
  if (r.Get<uint8_t>() != 'B' || r.Get<uint8_t>() != 'M') throw EDamagedFile("not a bitmap file");
  r.Get<uint32_t>();  // the stated file size: other programs get it wrong, the offsets decide
  r.Get<uint32_t>();
  const uint32_t offset = r.Get<uint32_t>();
  const uint32_t infoSize = r.Get<uint32_t>();
  if (infoSize < kInfoHeaderSize || infoSize > 1024) throw EDamagedFile("unsupported bitmap header");
  const size_t infoStart = kFileHeaderSize;
  r.Need(infoSize - 4);
  TBmpImage image;
  const int32_t width = r.Get<int32_t>();
  const int32_t height = r.Get<int32_t>();
  const uint16_t planes = r.Get<uint16_t>();
  const uint16_t bits = r.Get<uint16_t>();
  const uint32_t compression = r.Get<uint32_t>();
  r.Get<uint32_t>();  // image size (may be 0)
  r.Get<int32_t>();
  r.Get<int32_t>();
  const uint32_t coloursUsed = r.Get<uint32_t>();
  const int64_t rows = std::llabs(int64_t(height));
  if (width <= 0 || rows == 0 || width > kMaxSide || rows > kMaxSide || planes != 1)
    throw EDamagedFile("bitmap size out of range");
  image.Width = width;
  image.Height = int32_t(rows);
  image.BitsPerPixel = bits;
  if (bits != 8 && bits != 24) return image;  // the caller refuses other depths by name
  if (compression != 0) throw EDamagedFile("compressed bitmaps are not supported");

  if (bits == 8) {
    const uint32_t count = coloursUsed ? coloursUsed : 256;
    if (count > 256) throw EDamagedFile("colour table too long");
    r.Seek(infoStart + infoSize);
    const uint8_t* table = r.Take(size_t(count) * 4);
    image.Palette.assign(table, table + size_t(count) * 4);
  }
  const uint64_t stride = RowStride(width, bits);
  if (offset < infoStart + infoSize || offset > bytes.size() || stride * uint64_t(rows) > bytes.size() - offset)
    throw EDamagedFile("the bitmap ends before its pixels do");
  const size_t rowBytes = size_t(width) * (bits / 8);
  image.Pixels.resize(rowBytes * size_t(rows));
  const bool bottomUp = height > 0;
  for (int64_t i = 0; i < rows; ++i) {
    const uint8_t* src = bytes.data() + offset + size_t(stride * uint64_t(i));
    const int64_t y = bottomUp ? rows - 1 - i : i;
    std::copy(src, src + rowBytes, image.Row(int32_t(y)));
  }
  return image;
}

}  // namespace lwplugin
