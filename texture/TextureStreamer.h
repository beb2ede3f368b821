#pragma once
// A raw image buffer with two jobs: writing a picture as an uncompressed 24-bit BMP file (texture
// exports), and reading the raw image that old texture layer records embed into a TBitmap32.
#include <cstdint>
#include <vector>

class TBitmap32;
class TDibBitmap;
class TIStreamBase;

class TTextureStreamer {
public:
  // Three bytes per pixel (red, green, blue), rows from the top, read a scan line at a time.
  void SetFromBitmap(const TDibBitmap& bitmap);
  // Sizes the image buffer and sets every pixel word from the buffer: one or two bytes are the
  // little-endian sample in the low bytes of the word, three bytes red | green << 8 | blue << 16
  // (alpha 0), four bytes as they are. An image with no columns or no rows visits no row.
  void CopyToBitmap32(TBitmap32& bitmap) const;
  // Writes the buffer as a 24-bit BMP file: 54-byte header, rows bottom-up, each pixel blue,
  // green, red, rows padded with zeros to a multiple of 4 bytes. Buffers of 1, 2 or 4 bytes per
  // pixel give their first three bytes (missing ones 0) as red, green, blue. An existing file is
  // replaced only by a complete one. False, after printing "Couldnt create texture file <path>",
  // when the file cannot be written. No caller asks for a second alpha file; alphaPath is unused.
  bool SaveToFiles(const char* path, const char* alphaPath = nullptr) const;
  // The embedded record: int32 version 0, width, height, bytes per pixel, then the pixels. Throws
  // EStreamVersionError for a newer record and EStreamFormatError for a negative size, a side
  // beyond the picture limit, bytes per pixel outside 1..4, an image too big for an image buffer
  // or more pixels than the stream holds; the streamer is unchanged then.
  void Read(TIStreamBase& s);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int32_t BytesPerPixel() const { return FBytesPerPixel; }
  const std::vector<uint8_t>& Data() const { return FData; }

private:
  std::vector<uint8_t> FData;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FBytesPerPixel = 0;
};
