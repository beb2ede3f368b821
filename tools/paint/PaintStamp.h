#pragma once
// One imprint of the texture paint tool, in a single pass over the part of the brush that lies on
// the texture: the paint source tiled from the texture's origin, weighted by the brush's coverage
// times the blend strength, blended into the texture, the result copied into the hand-paint
// bitmap. The work and the memory of a stamp follow that part, never the whole brush, so a brush
// far wider than the texture costs what the texture costs.
#include <cstdint>
#include <vector>

#include "foundation/AreaRect.h"

class TBitmap32;
class TSelectionMask;

// A brush picture resampled to a square of a given width: each pixel's coverage is the integer
// mean of red, green and blue of the bilinear sample of the picture at (column / (width - 1),
// row / (width - 1)). Rows are worked out on demand; a brush of a moderate width keeps them all.
class TBrushCoverage {
public:
  // Widths up to this keep every row (at most this squared bytes); wider ones work out the rows a
  // stamp needs as it needs them.
  static constexpr int32_t CachedWidthLimit = 1024;

  // The picture's grey levels; an empty picture covers nothing.
  void SetPicture(const TBitmap32& picture);
  // The width in texture pixels (at least 1).
  void SetWidth(int32_t width);
  int32_t Width() const { return FWidth; }
  // True when the brush covers nothing anywhere (no picture).
  bool Empty() const { return FGrey.empty(); }

  // The coverage of row i, columns j0 to j1 (excluded), all inside the square.
  const uint8_t* Row(int32_t i, int32_t j0, int32_t j1) const;
  // Drops the rows kept, so that a wide brush holds no memory between strokes.
  void Release();
  // Bytes held beyond the picture's grey levels.
  size_t HeldBytes() const;

private:
  struct TTap {
    int32_t Index;   // the left (upper) picture pixel
    float Weight;    // the weight of the next one
  };
  void MakeTaps();
  void ComputeRow(int32_t i, int32_t j0, int32_t j1, uint8_t* out) const;

  std::vector<float> FGrey;  // (r + g + b) / 3 per picture pixel
  int32_t FPictureWidth = 0, FPictureHeight = 0;
  int32_t FWidth = 1;
  std::vector<TTap> FColumnTaps, FRowTaps;  // per column and per row of the square
  mutable std::vector<uint8_t> FCache;  // every row, filled on first use
  mutable std::vector<uint8_t> FRow;    // one row of a wide brush
};

// Stamps the brush with its top-left pixel at (left, top) of the texture. The source pixel of
// brush pixel (j, i) is the source's pixel at trunc(fmod((j + offsetX) x scale, W)) and
// trunc(fmod((i + offsetY) x scale, H)) (negative remainders wrapped), products in single
// precision. A pixel is left alone when its coverage is 0 or it lies outside the selection;
// otherwise m = coverage / 255 x strength and each channel becomes trunc(m x source + (1 - m) x
// texture), alpha 255. The hand-paint pixel (a bitmap of the texture's size) gets the source
// laid over the paint it holds with weight m: its alpha is the coverage so far, so that the paint
// blends into whatever texture the layer is built with later, never into the picture painted on
// now. A pixel painted whole already takes what the texture pixel became.
// Returns the brush square clipped to the texture (not set when nothing of it lies on it).
TAreaRect StampPaint(TBitmap32& texture, TBitmap32* paint, const TSelectionMask* selection, const TBitmap32& source,
                     float scale, float offsetX, float offsetY, const TBrushCoverage& brush, int32_t left, int32_t top,
                     float strength);
