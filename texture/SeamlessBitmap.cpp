#include "texture/SeamlessBitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"

uint32_t BlendPixels(uint32_t a, uint32_t b, float weightA, float weightB) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const float v = static_cast<float>((a >> shift) & 0xFF) * weightA + static_cast<float>((b >> shift) & 0xFF) * weightB;
    const uint32_t ch = v <= 0 ? 0u : std::min(static_cast<uint32_t>(v), 255u);
    out |= ch << shift;
  }
  return out;
}

TDibBitmap CopyAs24Bit(const TDibBitmap& source) {
  TDibBitmap copy(source.Width(), source.Height(), TPixelFormat::pf24Bit);
  const int32_t bpp = source.BitsPerPixel() / 8;
  for (int32_t y = 0; y < source.Height(); ++y) {
    const uint8_t* s = source.ScanLine(y);
    uint8_t* d = copy.ScanLine(y);
    for (int32_t x = 0; x < source.Width(); ++x, s += bpp, d += 3) std::memcpy(d, s, 3);
  }
  return copy;
}

namespace {

// The overlap of `extent` pixels at fraction f, computed in float as the window always has.
int32_t OverlapOf(int32_t extent, float f) { return static_cast<int32_t>(static_cast<float>(extent) * f); }

}  // namespace

void MakeSeamlessBuffer(TBitmap32& bitmap, int32_t overlapPosition) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return;
  const float f = static_cast<float>(std::clamp(overlapPosition, 0, 100)) / 300.0f;

  // Columns: the last c columns fade into the first c and are dropped.
  const int32_t c = OverlapOf(w, f);
  const int32_t w2 = w - c;
  std::vector<uint32_t> cols(static_cast<size_t>(w2) * h);
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* d = cols.data() + static_cast<size_t>(y) * w2;
    for (int32_t x = 0; x < c; ++x) {
      const float t = static_cast<float>(x) / static_cast<float>(c);
      d[x] = BlendPixels(bitmap.PixelWord(x, y), bitmap.PixelWord(w2 + x, y), t, 1.0f - t);
    }
    for (int32_t x = c; x < w2; ++x) d[x] = bitmap.PixelWord(x, y);
  }

  // Rows, on the column result.
  const int32_t r = OverlapOf(h, f);
  const int32_t h2 = h - r;
  bitmap.SetSize(w2, h2);
  for (int32_t y = 0; y < h2; ++y) {
    const uint32_t* own = cols.data() + static_cast<size_t>(y) * w2;
    if (y < r) {
      const uint32_t* other = cols.data() + static_cast<size_t>(h2 + y) * w2;
      const float t = static_cast<float>(y) / static_cast<float>(r);
      for (int32_t x = 0; x < w2; ++x) bitmap.SetPixelWord(x, y, BlendPixels(own[x], other[x], t, 1.0f - t));
    } else {
      for (int32_t x = 0; x < w2; ++x) bitmap.SetPixelWord(x, y, own[x]);
    }
  }
}

bool MakeSeamlessBitmap(const TDibBitmap& source, const TAreaRect& crop, int32_t overlapPosition,
                        TDibBitmap& result) {
  // The buffer reads a 32-bit picture byte for byte (blue in the red place); go through 24 bits.
  TDibBitmap converted;
  const TDibBitmap* picture = &source;
  if (source.PixelFormat() != TPixelFormat::pf24Bit) {
    converted = CopyAs24Bit(source);
    picture = &converted;
  }
  TBitmap32 work;
  if (crop.Set)
    work.AssignFromBitmapRect(*picture, crop);
  else
    work.AssignFromBitmap(*picture);
  if (work.Width() <= 0 || work.Height() <= 0) return false;
  MakeSeamlessBuffer(work, overlapPosition);
  work.AssignToBitmap(result);
  return true;
}

void TileBitmap3x3(const TDibBitmap& bitmap, TDibBitmap& tiles) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  tiles.SetPixelFormat(bitmap.PixelFormat());
  tiles.SetSize(3 * w, 3 * h);
  if (w <= 0 || h <= 0) return;
  const size_t rowBytes = static_cast<size_t>(w) * (bitmap.BitsPerPixel() / 8);
  for (int32_t j = 0; j < 3; ++j)
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* s = bitmap.ScanLine(y);
      uint8_t* d = tiles.ScanLine(y + j * h);
      for (int32_t i = 0; i < 3; ++i) std::memcpy(d + i * rowBytes, s, rowBytes);
    }
}
