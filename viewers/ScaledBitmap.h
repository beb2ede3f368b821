#pragma once
// Nearest-neighbour drawing of a window-system bitmap into a 32-bit picture, scaled and shifted, in
// 16.16 fixed point: the inner loop of the 2D views' painting. No division per pixel, no allocation.
#include <cstdint>
#include <vector>

class TDibBitmap;

// The view's scale (client pixels per bitmap pixel) is kept within these bounds, so that the
// fixed-point step of a column is never 0 and never overflows.
constexpr double kMinViewScale = 1.0 / 4096.0;
constexpr double kMaxViewScale = 4096.0;
inline bool IsValidViewScale(double scale) { return scale >= kMinViewScale && scale <= kMaxViewScale; }

// Truncates toward zero and saturates to the int32 range (NaN gives 0).
int32_t TruncToInt32(double value);

// Where the first client column and row fall in the bitmap, as the painting computes them:
// start = offset x * 65536 / scale and step = 65536 / scale, both truncated; row offset = offset y
// truncated.
struct TScaledBitmapStep {
  int64_t Start = 0;
  int64_t Step = 65536;
  int64_t RowOffset = 0;
  double Scale = 1.0;
};
TScaledBitmapStep MakeScaledBitmapStep(double offsetX, double offsetY, double scale);

// Draws `bitmap` into the clientWidth x clientHeight corner of `dest` (32-bit words, `destStride`
// words per line). Client row r shows the bitmap row (row offset + r) / scale truncated; client
// column c shows the column (start + c * step) >> 16. Rows and columns outside the bitmap are left
// as they are (the caller fills the picture black first). A 32-bit source pixel is copied as it
// is; a 24-bit one becomes B | G << 8 | R << 16. An empty bitmap draws nothing.
void DrawScaledBitmapPixels(const TDibBitmap& bitmap, uint32_t* dest, int32_t destStride, int32_t clientWidth,
                            int32_t clientHeight, const TScaledBitmapStep& step);
// The same for the client columns left..right - 1 and rows top..bottom - 1 only (clipped to
// 0..clientWidth, 0..clientHeight): each of them shows exactly what the whole drawing puts there.
void DrawScaledBitmapRect(const TDibBitmap& bitmap, uint32_t* dest, int32_t destStride, int32_t clientWidth,
                          int32_t clientHeight, const TScaledBitmapStep& step, int32_t left, int32_t top, int32_t right,
                          int32_t bottom);
// The same, with every pixel of the part written: those that show no bitmap pixel (margins, an
// empty bitmap) get the background. A part drawn straight into the picture on the screen so needs
// no fill before it.
void FillScaledBitmapRect(const TDibBitmap& bitmap, uint32_t* dest, int32_t destStride, int32_t clientWidth,
                          int32_t clientHeight, const TScaledBitmapStep& step, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, uint32_t background);

// The bitmap columns and rows that the drawing of the whole clientWidth x clientHeight area
// shows, each once and in increasing order (empty when it shows nothing): where one client pixel
// shows one bitmap pixel of many, a picture brought up to date at these alone looks the same.
void ShownBitmapCells(int32_t bitmapWidth, int32_t bitmapHeight, int32_t clientWidth, int32_t clientHeight,
                      const TScaledBitmapStep& step, std::vector<int32_t>& columns, std::vector<int32_t>& rows);
