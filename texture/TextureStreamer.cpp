#include "texture/TextureStreamer.h"

#include <cstdio>
#include <cstring>

#include "foundation/CheckedSize.h"
#include "foundation/SafeFile.h"
#include "foundation/Streams.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"

void TTextureStreamer::SetFromBitmap(const TDibBitmap& bitmap) {
  FWidth = bitmap.Width();
  FHeight = bitmap.Height();
  FBytesPerPixel = 3;
  FData.assign(static_cast<size_t>(FWidth) * FHeight * 3, 0);
  // Both scan line formats hold blue, green, red in their first three bytes.
  const int32_t step = bitmap.PixelFormat() == TPixelFormat::pf32Bit ? 4 : 3;
  for (int32_t y = 0; y < FHeight; ++y) {
    const uint8_t* source = bitmap.ScanLine(y);
    uint8_t* target = FData.data() + static_cast<size_t>(y) * FWidth * 3;
    for (int32_t x = 0; x < FWidth; ++x, source += step, target += 3) {
      target[0] = source[2];
      target[1] = source[1];
      target[2] = source[0];
    }
  }
}

void TTextureStreamer::CopyToBitmap32(TBitmap32& bitmap) const {
  bitmap.SetSize(FWidth, FHeight);
  // A picture with no columns or no rows is empty: its other side alone must not cost a loop.
  if (FWidth <= 0 || FHeight <= 0) return;
  if (FBytesPerPixel < 1 || FBytesPerPixel > 4) return;
  for (int32_t y = 0; y < FHeight; ++y) {
    const uint8_t* source = FData.data() + static_cast<size_t>(y) * FWidth * FBytesPerPixel;
    uint8_t* target = bitmap.GetRow(y);
    // The pixel word is little-endian, so the buffer's bytes go to the word's low bytes in order.
    for (int32_t x = 0; x < FWidth; ++x, source += FBytesPerPixel, target += 4) {
      uint8_t word[4] = {};
      std::memcpy(word, source, static_cast<size_t>(FBytesPerPixel));
      std::memcpy(target, word, 4);
    }
    // A buffer that pads its width gets black padding rather than stale bytes.
    if (bitmap.Width() > FWidth) std::memset(target, 0, static_cast<size_t>(bitmap.Width() - FWidth) * 4);
  }
}

bool TTextureStreamer::SaveToFiles(const char* path, const char* alphaPath) const {
  (void)alphaPath;
  const int64_t stride = (3 * static_cast<int64_t>(FWidth) + 3) & ~int64_t(3);
  const int64_t fileSize = stride * FHeight + 54;
  bool ok = path && fileSize <= INT32_MAX;
  if (ok) {
    TSafeFileWriter safe(path);
    TOFileStream file(safe.TempPath());
    ok = !file.Fail();
    if (ok) {
      file << uint16_t(0x4D42) << static_cast<uint32_t>(fileSize) << uint16_t(0) << uint16_t(0) << uint32_t(54);
      file << uint32_t(40) << FWidth << FHeight << uint16_t(1) << uint16_t(24);
      for (int i = 0; i < 6; ++i) file << int32_t(0);
      std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
      const int32_t n = FBytesPerPixel;
      for (int32_t y = FHeight - 1; y >= 0; --y) {
        const uint8_t* source = FData.data() + static_cast<size_t>(y) * FWidth * n;
        for (int32_t x = 0; x < FWidth; ++x, source += n) {
          row[3 * x] = n >= 3 ? source[2] : 0;
          row[3 * x + 1] = n >= 2 ? source[1] : 0;
          row[3 * x + 2] = source[0];
        }
        file.WriteData(row.data(), static_cast<int32_t>(stride));
      }
      ok = file.Close() && safe.Commit();
    }
  }
  if (!ok) std::printf("Couldnt create texture file %s\n", path ? path : "");
  return ok;
}

void TTextureStreamer::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  int32_t width = 0, height = 0, bytesPerPixel = 0;
  s >> width >> height >> bytesPerPixel;
  if (s.ShortRead()) throw EStreamFormatError("embedded image header cut short");
  if (width < 0 || height < 0) throw EStreamFormatError("negative embedded image size");
  if (bytesPerPixel < 1 || bytesPerPixel > 4) throw EStreamFormatError("embedded image pixel size out of range");
  // The image goes into a 32-bit image buffer afterwards, so it must be a picture the program
  // accepts (each side within the picture limit, even when the other side is 0) and a size
  // that buffer can take.
  if (!PictureSizeAllowed(width, height)) throw EStreamFormatError("embedded image too large");
  int64_t bytes = 0;
  if (!CheckedProduct({width, height, 4}, bytes, TBitmap32::MaxBytes)) throw EStreamFormatError("embedded image too large");
  if (!CheckedProduct({width, height, bytesPerPixel}, bytes)) throw EStreamFormatError("embedded image too large");
  CheckRemaining(s, bytes);
  std::vector<uint8_t> data(static_cast<size_t>(bytes));
  if (bytes > 0) s.ReadData(data.data(), static_cast<int32_t>(bytes));
  if (s.ShortRead()) throw EStreamFormatError("embedded image cut short");
  FData.swap(data);
  FWidth = width;
  FHeight = height;
  FBytesPerPixel = bytesPerPixel;
}
