#include "texture/ui/DibImage.h"

#include "foundation/image/DibBitmap.h"

QImage DibBitmapToImage(const TDibBitmap& bitmap) {
  if (bitmap.IsEmpty()) return {};
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  const int bpp = bitmap.BitsPerPixel() / 8;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* s = bitmap.ScanLine(y);
    auto* d = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bitmap.Width(); ++x, s += bpp) d[x] = qRgb(s[2], s[1], s[0]);
  }
  return image;
}
