#pragma once
// Uncompressed Windows bitmaps as the modules exchange them: written with the 40-byte information
// header, 8 bits per pixel with a 256-entry colour table or 24 bits per pixel, rows bottom-up and
// each filled to a multiple of 4 bytes. The reader also takes the longer information headers that
// other programs write and top-down rows; it checks every size against the bytes present first.
#include <cstdint>
#include <string>
#include <vector>

namespace lwplugin {

struct TBmpImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerPixel = 8;
  // 8 bits: the colour table entries as blue, green, red, reserved.
  std::vector<uint8_t> Palette;
  // Rows top to bottom without padding: one index per pixel (8 bits) or blue, green, red (24 bits).
  // Empty after a read of any other depth.
  std::vector<uint8_t> Pixels;

  int32_t BytesPerPixel() const { return BitsPerPixel / 8; }
  uint8_t* Row(int32_t y) { return Pixels.data() + size_t(y) * size_t(Width) * BytesPerPixel(); }
  const uint8_t* Row(int32_t y) const { return Pixels.data() + size_t(y) * size_t(Width) * BytesPerPixel(); }
};

// A width x height picture of the depth (8 or 24), pixels zeroed; 8 bits get the grey colour table
// (entry i is i, i, i, 0).
TBmpImage MakeBmp(int32_t width, int32_t height, int32_t bitsPerPixel);

// The file's bytes. Only 8 and 24 bits per pixel are written.
std::vector<uint8_t> EncodeBmp(const TBmpImage& image);

// Reads a bitmap file; throws EDamagedFile for a file that is not an uncompressed bitmap or that
// ends before its pixels do. A bitmap of a depth other than 8 or 24 comes back with its size and
// depth only.
TBmpImage DecodeBmp(const std::vector<uint8_t>& bytes);

}  // namespace lwplugin
