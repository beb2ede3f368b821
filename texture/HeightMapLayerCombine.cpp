// Laying one heightmap layer's generated texture over the overall texture, where the layer's
// mask is above 0, by its combine mode.
#include <algorithm>
#include <cmath>

#include "foundation/Progress.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "texture/HeightMapLayer.h"
#include "texture/RowWorkers.h"

namespace {

inline int32_t TruncColour(float f) {
  if (!(f > 0)) return 0;
  if (f >= 255) return 255;
  return int32_t(f);
}

}  // namespace

uint32_t AddColours(uint32_t a, uint32_t b) {
  return MakeColour(std::min(RedOf(a) + RedOf(b), 255), std::min(GreenOf(a) + GreenOf(b), 255),
                    std::min(BlueOf(a) + BlueOf(b), 255));
}

uint32_t AverageColours(uint32_t a, uint32_t b) {
  return MakeColour((RedOf(a) + RedOf(b)) / 2, (GreenOf(a) + GreenOf(b)) / 2, (BlueOf(a) + BlueOf(b)) / 2);
}

uint32_t BlendColours(uint32_t a, uint32_t b, float weightA, float weightB) {
  return MakeColour(TruncColour(float(RedOf(a)) * weightA + float(RedOf(b)) * weightB),
                    TruncColour(float(GreenOf(a)) * weightA + float(GreenOf(b)) * weightB),
                    TruncColour(float(BlueOf(a)) * weightA + float(BlueOf(b)) * weightB));
}

bool TTexturePlace::Whole(const TDibBitmap& bitmap) const {
  return Left == 0 && Top == 0 && Width == bitmap.Width() && Height == bitmap.Height();
}

namespace {

TTexturePlace WholeOf(const TDibBitmap& bitmap) { return {0, 0, bitmap.Width(), bitmap.Height()}; }

}  // namespace

bool THeightMapLayer::Combine(TDibBitmap& output, const TTexturePlace& place, TCombineOp op,
                              TProgress* progress) const {
  const int32_t w = output.Width(), h = output.Height();
  const int32_t key = TruncColour(TransparentColour[0] * 255) + 256 * TruncColour(TransparentColour[1] * 255) +
                      65536 * TruncColour(TransparentColour[2] * 255);
  const int32_t step = output.PixelFormat() == TPixelFormat::pf32Bit ? 4 : 3;
  const float fw = float(place.Width), fh = float(place.Height);
  // The layer's texture is read at the output's columns and rows; what it does not cover stays.
  const int32_t tw = Texture ? Texture->Width() : 0, th = Texture ? Texture->Height() : 0;
  const int32_t columns = std::min(w, tw - place.Left);
  const TRowFunction combineRow = [&](int32_t y) {
    const int32_t row = y + place.Top;
    if (row >= th) return;
    uint8_t* out = output.ScanLine(y);
    const float v = float(row) / fh;
    for (int32_t x = 0; x < columns; ++x, out += step) {
      const int32_t column = x + place.Left;
      const float m = SampleMask(float(column) / fw, v);
      if (!(m > 0)) continue;
      const uint32_t layer = Texture->PixelWord(column, row);
      if (Transparent && int32_t(layer & 0xFFFFFF) == key) continue;
      const uint32_t old = MakeColour(out[2], out[1], out[0]);
      uint32_t result;
      switch (op) {
        case coReplace:
          result = layer;
          break;
        case coAdd:
          result = AddColours(old, layer);
          break;
        case coAverage:
          result = AverageColours(old, layer);
          break;
        default: {
          const float e = std::clamp(2 * m, 0.0f, 1.0f);
          result = BlendColours(layer, old, e, 1 - e);
          break;
        }
      }
      out[0] = uint8_t(BlueOf(result));
      out[1] = uint8_t(GreenOf(result));
      out[2] = uint8_t(RedOf(result));
    }
  };
  int32_t sinceReport = 0;
  int64_t done = 0;
  return RunReportedRows(0, h, combineRow, nullptr, WorthSpreading(int64_t(w) * 10), progress, sinceReport, done, h);
}

bool THeightMapLayer::CombineReplace(TDibBitmap& output, TProgress* progress) const {
  return Combine(output, WholeOf(output), coReplace, progress);
}
bool THeightMapLayer::CombineAdd(TDibBitmap& output, TProgress* progress) const {
  return Combine(output, WholeOf(output), coAdd, progress);
}
bool THeightMapLayer::CombineAverage(TDibBitmap& output, TProgress* progress) const {
  return Combine(output, WholeOf(output), coAverage, progress);
}
bool THeightMapLayer::CombineBlend(TDibBitmap& output, TProgress* progress) const {
  return Combine(output, WholeOf(output), coBlend, progress);
}

bool THeightMapLayer::CombineByMode(TDibBitmap& output, const TTexturePlace& place, TProgress* progress) const {
  switch (CombineMode) {
    case cmReplace:
      return Combine(output, place, coReplace, progress);
    case cmAdd:
      return Combine(output, place, coAdd, progress);
    case cmAverage:
      return Combine(output, place, coAverage, progress);
    default:
      return Combine(output, place, coBlend, progress);
  }
}
