#pragma once
// Turning a picture into a tile that repeats without visible seams, and the 3 x 3 tiling used to
// check one. Window-free: the seamless bitmap window drives these on its working copy.
//
// The overlap position p (0..100) gives the fraction f = p / 300, so at most a third of the width
// and of the height is faded. With c = trunc(W * f) columns of overlap the result is W - c wide:
// column x < c is the last-c column W - c + x faded into column x, the weight of the picture's own
// column growing linearly from 0, so the first result column equals source column W - c and the
// seam between the last and first columns of the result is the seam the source already had
// between columns W - c - 1 and W - c. Rows follow on the column result in the same way.
#include <cstdint>

#include "foundation/AreaRect.h"

class TBitmap32;
class TDibBitmap;

// Per red, green and blue byte the truncated sum a * weightA + b * weightB, capped at 255; the
// result's alpha is 0. Colours are Bitmap32 words (red in the low byte).
uint32_t BlendPixels(uint32_t a, uint32_t b, float weightA, float weightB);

// A 24-bit copy of the picture with the same colours (a 32-bit picture drops its alpha). The
// seamless window works on such a copy, so a 32-bit caller's picture keeps its colours.
TDibBitmap CopyAs24Bit(const TDibBitmap& source);

// Columns then rows cross-faded in place on a 32-bit buffer; overlapPosition is clamped to 0..100.
// An empty buffer stays empty.
void MakeSeamlessBuffer(TBitmap32& bitmap, int32_t overlapPosition);

// The seamless tile of the whole source, or of the crop rectangle when it is set (clipped to the
// picture), written to `result` as a 24-bit picture. A 32-bit source is read through CopyAs24Bit. False, with `result` untouched, when the
// picture or the crop has no pixels.
bool MakeSeamlessBitmap(const TDibBitmap& source, const TAreaRect& crop, int32_t overlapPosition,
                        TDibBitmap& result);

// `tiles` becomes a 3W x 3H picture of the bitmap's pixel format holding nine whole copies of it.
// An empty bitmap gives an empty picture.
void TileBitmap3x3(const TDibBitmap& bitmap, TDibBitmap& tiles);
