#include "texture/BitmapRotation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/image/DibBitmap.h"

float Min4(float a, float b, float c, float d) { return std::min(std::min(a, b), std::min(c, d)); }
float Max4(float a, float b, float c, float d) { return std::max(std::max(a, b), std::max(c, d)); }

namespace {

// Wraps a position into 0..size - 1. A single wrap covers every position of a picture that is
// not strongly elongated; the remainder catches the rest, so no result pixel stays unwritten.
inline int32_t Wrap(int32_t p, int32_t size) {
  if (p < 0)
    p += size;
  else if (p >= size)
    p -= size;
  if (p < 0 || p >= size) {
    p %= size;
    if (p < 0) p += size;
  }
  return p;
}

}  // namespace

std::unique_ptr<TDibBitmap> RotateBitmap(const TDibBitmap& source, float angle) {
  // A 32-bit source is read as its blue, green, red bytes; the result has no alpha.
  const int32_t step = source.PixelFormat() == TPixelFormat::pf32Bit ? 4 : 3;
  const int32_t w = source.Width(), h = source.Height();
  // An angle that is not a number (a damaged record) turns nothing.
  if (!std::isfinite(angle)) angle = 0;
  const float c = std::cos(angle), s = std::sin(angle);
  const float fw = float(w), fh = float(h);
  const float minX = Min4(0.0f, -fh * s, fw * c - fh * s, fw * c);
  const float maxX = Max4(0.0f, -fh * s, fw * c - fh * s, fw * c);
  const float minY = Min4(0.0f, fh * c, fw * s + fh * c, fw * s);
  const float maxY = Max4(0.0f, fh * c, fw * s + fh * c, fw * s);
  const int32_t rw = w > 0 && h > 0 ? int32_t(std::ceil(maxX - minX)) : 0;
  const int32_t rh = w > 0 && h > 0 ? int32_t(std::ceil(maxY - minY)) : 0;
  auto result = std::make_unique<TDibBitmap>(rw, rh, TPixelFormat::pf24Bit);
  if (rw == 0 || rh == 0) return result;

  // Rows count from the bottom here; scan line 0 of the pictures is the top row.
  for (int32_t r = 0; r < rh; ++r) {
    uint8_t* out = result->ScanLine(rh - 1 - r);
    const float y = float(r) + minY;
    for (int32_t k = 0; k < rw; ++k, out += 3) {
      const float x = float(k) + minX;
      const float fx = x * c + y * s, fy = y * c - x * s;
      // Positions far outside a float's integer range only come from absurd angles; they wrap
      // like any other once clamped.
      const int32_t sx = Wrap(int32_t(std::clamp(fx, -1e9f, 1e9f)), w);
      const int32_t sy = Wrap(int32_t(std::clamp(fy, -1e9f, 1e9f)), h);
      const uint8_t* in = source.ScanLine(h - 1 - sy) + static_cast<size_t>(sx) * step;
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
  }
  return result;
}
