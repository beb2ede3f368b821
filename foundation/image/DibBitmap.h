#pragma once
// The window system's bitmap as the image code sees it: a device-independent picture with 24- or
// 32-bit scan lines, scan line 0 at the top, each line padded to a multiple of 4 bytes. A 24-bit
// pixel is the bytes blue, green, red; a 32-bit pixel is one little-endian word with blue in the
// low byte, then green, red and an unused byte. The user-interface code wraps the lines without a
// copy (QImage::Format_BGR888 or Format_RGB32 with BytesPerLine()).
#include <cstddef>
#include <cstdint>
#include <vector>

enum class TPixelFormat : uint8_t { pf24Bit, pf32Bit };

class TDibBitmap {
public:
  TDibBitmap() = default;
  TDibBitmap(int32_t width, int32_t height, TPixelFormat format = TPixelFormat::pf24Bit);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  bool IsEmpty() const { return FWidth == 0 || FHeight == 0; }
  TPixelFormat PixelFormat() const { return FFormat; }
  int32_t BitsPerPixel() const { return FFormat == TPixelFormat::pf32Bit ? 32 : 24; }
  int32_t BytesPerLine() const { return FStride; }

  // Converts the pixels to the other format (24 to 32 bits sets the unused byte to 0).
  void SetPixelFormat(TPixelFormat format);
  // New size; the part of the picture that both sizes share is kept, the rest is black. Negative
  // sizes count as 0; a picture whose bytes would not fit in memory throws std::bad_alloc.
  void SetSize(int32_t width, int32_t height);
  // New size with every pixel black, the same size too: nothing of the old picture is carried
  // over.
  void SetSizeBlank(int32_t width, int32_t height);

  uint8_t* ScanLine(int32_t y) { return FData.data() + static_cast<size_t>(y) * FStride; }
  const uint8_t* ScanLine(int32_t y) const { return FData.data() + static_cast<size_t>(y) * FStride; }

private:
  static int32_t StrideFor(int32_t width, TPixelFormat format);
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FStride = 0;
  TPixelFormat FFormat = TPixelFormat::pf24Bit;
  std::vector<uint8_t> FData;
};
