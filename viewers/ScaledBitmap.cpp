#include "viewers/ScaledBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/image/DibBitmap.h"

int32_t TruncToInt32(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

namespace {

// Truncation toward zero into a range that the fixed-point sums below can never overflow.
int64_t TruncToFixed(double value) {
  constexpr double kLimit = 4.0e15;
  if (!(value == value)) return 0;
  if (value > kLimit) value = kLimit;
  if (value < -kLimit) value = -kLimit;
  return static_cast<int64_t>(value);
}

}  // namespace

TScaledBitmapStep MakeScaledBitmapStep(double offsetX, double offsetY, double scale) {
  TScaledBitmapStep s;
  s.Scale = scale;
  s.Start = TruncToFixed(offsetX * 65536.0 / scale);
  s.Step = TruncToFixed(65536.0 / scale);
  s.RowOffset = TruncToFixed(offsetY);
  return s;
}

void DrawScaledBitmapPixels(const TDibBitmap& bitmap, uint32_t* dest, int32_t destStride, int32_t clientWidth,
                            int32_t clientHeight, const TScaledBitmapStep& s) {
  DrawScaledBitmapRect(bitmap, dest, destStride, clientWidth, clientHeight, s, 0, 0, clientWidth, clientHeight);
}

namespace {

// The client columns first..end - 1 of left..right - 1 that show bitmap columns (first == end when
// none does), and the fixed-point position of the first of them.
struct TShownColumns {
  int32_t First = 0;
  int32_t End = 0;
  int64_t StartPos = 0;
};

TShownColumns ShownColumns(int32_t bitmapWidth, int32_t clientWidth, const TScaledBitmapStep& s, int32_t left,
                           int32_t right) {
  const TShownColumns none{left, left, 0};
  // The position is kept in 64 bits: a negative start is skipped until it passes 0 (the first drawn
  // column is the one whose position has passed 0), and a wide client area never wraps around.
  int32_t first = 0;
  if (s.Start < 0) {
    const int64_t n = (-s.Start + s.Step - 1) / s.Step;
    if (n >= clientWidth) return none;
    first = static_cast<int32_t>(n);
  }
  const int64_t firstPos = s.Start + first * s.Step;
  if ((firstPos >> 16) >= bitmapWidth) return none;
  // The last client column that still lies inside the bitmap.
  const int64_t lastFit = ((int64_t(bitmapWidth) << 16) - 1 - firstPos) / s.Step;
  const int32_t end = static_cast<int32_t>(std::min<int64_t>(right, first + lastFit + 1));
  // Integer steps from the first drawn column, so a part shows the very pixels the whole would.
  int64_t startPos = firstPos;
  if (left > first) {
    startPos += int64_t(left - first) * s.Step;
    first = left;
  }
  if (first >= end) return none;
  return {first, end, startPos};
}

// Draws the part; with kFill every pixel of it is written, those that show no bitmap pixel with
// the background.
template <bool kFill>
void DrawPart(const TDibBitmap& bitmap, uint32_t* dest, int32_t destStride, int32_t clientWidth, int32_t clientHeight,
              const TScaledBitmapStep& s, int32_t left, int32_t top, int32_t right, int32_t bottom,
              uint32_t background) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, clientWidth);
  bottom = std::min(bottom, clientHeight);
  if (left >= right || top >= bottom) return;
  const int32_t w = bitmap.Width();
  const int32_t h = bitmap.Height();
  const bool valid = w > 0 && h > 0 && s.Step > 0 && s.Scale > 0;
  if (!kFill && !valid) return;
  const TShownColumns span = valid ? ShownColumns(w, clientWidth, s, left, right) : TShownColumns{left, left, 0};
  if (!kFill && span.First >= span.End) return;
  const bool wide = bitmap.PixelFormat() == TPixelFormat::pf32Bit;

  for (int32_t r = top; r < bottom; ++r) {
    uint32_t* d = dest + size_t(r) * size_t(destStride);
    // Rows above the bitmap are skipped like the columns left of it (a truncated negative row
    // would otherwise stretch row 0 over the margin).
    const int64_t sr = s.RowOffset + r;
    const double row = valid && sr >= 0 ? std::trunc(double(sr) / s.Scale) : -1;
    if (row < 0 || row >= h || span.First >= span.End) {
      if constexpr (kFill) std::fill(d + left, d + right, background);
      continue;
    }
    if constexpr (kFill) {
      std::fill(d + left, d + span.First, background);
      std::fill(d + span.End, d + right, background);
    }
    const uint8_t* src = bitmap.ScanLine(static_cast<int32_t>(row));
    int64_t pos = span.StartPos;
    if (wide) {
      const uint32_t* s32 = reinterpret_cast<const uint32_t*>(src);
      for (int32_t c = span.First; c < span.End; ++c, pos += s.Step) {
        uint32_t v;
        std::memcpy(&v, s32 + (pos >> 16), 4);
        d[c] = v;
      }
    } else {
      for (int32_t c = span.First; c < span.End; ++c, pos += s.Step) {
        const uint8_t* p = src + (pos >> 16) * 3;
        d[c] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
      }
    }
  }
}

}  // namespace

void DrawScaledBitmapRect(const TDibBitmap& bitmap, uint32_t* dest, int32_t destStride, int32_t clientWidth,
                          int32_t clientHeight, const TScaledBitmapStep& s, int32_t left, int32_t top, int32_t right,
                          int32_t bottom) {
  DrawPart<false>(bitmap, dest, destStride, clientWidth, clientHeight, s, left, top, right, bottom, 0);
}

void FillScaledBitmapRect(const TDibBitmap& bitmap, uint32_t* dest, int32_t destStride, int32_t clientWidth,
                          int32_t clientHeight, const TScaledBitmapStep& s, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, uint32_t background) {
  DrawPart<true>(bitmap, dest, destStride, clientWidth, clientHeight, s, left, top, right, bottom, background);
}

void ShownBitmapCells(int32_t bitmapWidth, int32_t bitmapHeight, int32_t clientWidth, int32_t clientHeight,
                      const TScaledBitmapStep& s, std::vector<int32_t>& columns, std::vector<int32_t>& rows) {
  columns.clear();
  rows.clear();
  if (bitmapWidth <= 0 || bitmapHeight <= 0 || clientWidth <= 0 || clientHeight <= 0 || s.Step <= 0 || !(s.Scale > 0))
    return;
  // The same positions as DrawScaledBitmapRect takes, client column by column and row by row.
  for (int32_t c = 0; c < clientWidth; ++c) {
    const int64_t pos = s.Start + int64_t(c) * s.Step;
    if (pos < 0) continue;
    const int64_t column = pos >> 16;
    if (column >= bitmapWidth) break;
    if (columns.empty() || columns.back() != column) columns.push_back(int32_t(column));
  }
  for (int32_t r = 0; r < clientHeight; ++r) {
    const int64_t sr = s.RowOffset + r;
    if (sr < 0) continue;
    const double row = std::trunc(double(sr) / s.Scale);
    if (row >= bitmapHeight) break;
    if (rows.empty() || rows.back() != int32_t(row)) rows.push_back(int32_t(row));
  }
}
