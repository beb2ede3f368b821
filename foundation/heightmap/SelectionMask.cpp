#include "foundation/heightmap/SelectionMask.h"

#include <algorithm>
#include <cstring>
#include <vector>

TSelectionMask::TSelectionMask(int32_t width, int32_t height) {
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  FCellCount = FWidth * FHeight;
  if (FCellCount > 0) FCells = std::make_unique<uint8_t[]>(size_t(FCellCount));
}

void TSelectionMask::Assign(const TSelectionMask& other) {
  if (&other == this) return;
  FCells.reset();
  FWidth = other.FWidth;
  FHeight = other.FHeight;
  FCellCount = other.FCellCount;
  if (FCellCount > 0 && other.FCells) {
    FCells = std::make_unique<uint8_t[]>(size_t(FCellCount));
    std::memcpy(FCells.get(), other.FCells.get(), size_t(FCellCount));
  }
}

void TSelectionMask::Clear() {
  if (FCells) std::memset(FCells.get(), 0, size_t(FCellCount));
}

void TSelectionMask::Invert() {
  uint8_t* c = FCells.get();
  for (int32_t i = 0; i < FCellCount && c; ++i) c[i] = c[i] == 0 ? 1 : 0;
}

bool TSelectionMask::IsEmpty() const {
  const uint8_t* c = FCells.get();
  for (int32_t i = 0; i < FCellCount && c; ++i)
    if (c[i] != 0) return false;
  return true;
}

void TSelectionMask::Union(const TSelectionMask& other) {
  if (!FCells || other.FWidth != FWidth || other.FHeight != FHeight || !other.FCells) return;
  uint8_t* c = FCells.get();
  const uint8_t* o = other.FCells.get();
  for (int32_t i = 0; i < FCellCount; ++i)
    if (o[i] != 0) c[i] = o[i];
}

void TSelectionMask::Subtract(const TSelectionMask& other) {
  if (!FCells || other.FWidth != FWidth || other.FHeight != FHeight || !other.FCells) return;
  uint8_t* c = FCells.get();
  const uint8_t* o = other.FCells.get();
  for (int32_t i = 0; i < FCellCount; ++i)
    if (o[i] != 0) c[i] = 0;
}

void TSelectionMask::SelectRect(const TAreaRect& rect) {
  if (!FCells || !rect.Set) return;
  if ((rect.Left < 0 && rect.Right < 0) || (rect.Left > FWidth && rect.Right > FWidth) ||
      (rect.Top < 0 && rect.Bottom < 0) || (rect.Top > FHeight && rect.Bottom > FHeight))
    return;
  const int32_t left = std::max(rect.Left, 0), top = std::max(rect.Top, 0);
  const int32_t right = std::min(rect.Right, FWidth), bottom = std::min(rect.Bottom, FHeight);
  for (int32_t y = top; y < bottom; ++y)
    if (right > left) std::memset(FCells.get() + size_t(y) * FWidth + left, 1, size_t(right - left));
}

void TSelectionMask::SelectRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool clip) {
  if (clip) {
    SelectRect(TAreaRect(x1, y1, x2, y2));
    return;
  }
  if (!FCells) return;
  const int32_t left = std::max(x1, 0), top = std::max(y1, 0);
  const int32_t right = std::min(x2, FWidth), bottom = std::min(y2, FHeight);
  for (int32_t y = top; y < bottom; ++y)
    if (right > left) std::memset(FCells.get() + size_t(y) * FWidth + left, 1, size_t(right - left));
}

void TSelectionMask::SelectPolygon(const TPointGroup& polygon) {
  Clear();
  FillMaskPolygon(polygon, *this, true);
}

float TSelectionMask::Sample(int32_t x, int32_t y) const {
  auto v = [this](int32_t i, int32_t j) { return IsSelected(i, j) ? 1.0f : 0.0f; };
  const bool outX = x < 0 || x > FWidth - 1;
  const bool outY = y < 0 || y > FHeight - 1;
  if (!outX && !outY) return v(x, y);
  const int32_t cx = std::clamp(x, 0, FWidth - 1), cy = std::clamp(y, 0, FHeight - 1);
  const int32_t nx = x < 0 ? 1 : FWidth - 2, ny = y < 0 ? 1 : FHeight - 2;
  const float dx = float(x < 0 ? -x : x - cx), dy = float(y < 0 ? -y : y - cy);
  const float e = v(cx, cy);
  if (outX && !outY) return e + dx * (e - v(nx, cy));
  if (outY && !outX) return e + dy * (e - v(cx, ny));
  return 0.5f * ((e + dx * (e - v(nx, cy))) + (e + dy * (e - v(cx, ny))));
}

void TSelectionMask::Resample(int32_t newWidth, int32_t newHeight) {
  newWidth = std::max(newWidth, 0);
  newHeight = std::max(newHeight, 0);
  const int32_t count = newWidth * newHeight;
  std::unique_ptr<uint8_t[]> cells;
  if (count > 0) {
    cells = std::make_unique<uint8_t[]>(size_t(count));
    if (FCells) {
      const float rx = float(double(FWidth) / double(newWidth));
      const float ry = float(double(FHeight) / double(newHeight));
      std::vector<int32_t> column(static_cast<size_t>(newWidth));
      std::vector<float> fraction(static_cast<size_t>(newWidth));
      for (int32_t j = 0; j < newWidth; ++j) {
        const float sx = float(j) * rx;
        column[size_t(j)] = int32_t(sx);
        fraction[size_t(j)] = sx - float(column[size_t(j)]);
      }
      const uint8_t* c = FCells.get();
      for (int32_t i = 0; i < newHeight; ++i) {
        const float sy = float(i) * ry;
        const int32_t y0 = int32_t(sy);
        const float fy = sy - float(y0);
        const bool rowsInside = y0 + 1 < FHeight;
        const uint8_t* row0 = c + size_t(y0) * FWidth;
        const uint8_t* row1 = row0 + FWidth;
        uint8_t* to = cells.get() + size_t(i) * newWidth;
        for (int32_t j = 0; j < newWidth; ++j) {
          const int32_t x0 = column[size_t(j)];
          const float fx = fraction[size_t(j)];
          float s00, s10, s01, s11;
          if (rowsInside && x0 + 1 < FWidth) {
            // Inside the grid every sample is a cell read as 0 or 1.
            s00 = row0[x0] ? 1.0f : 0.0f;
            s10 = row0[x0 + 1] ? 1.0f : 0.0f;
            s01 = row1[x0] ? 1.0f : 0.0f;
            s11 = row1[x0 + 1] ? 1.0f : 0.0f;
          } else {
            s00 = Sample(x0, y0);
            s10 = Sample(x0 + 1, y0);
            s01 = Sample(x0, y0 + 1);
            s11 = Sample(x0 + 1, y0 + 1);
          }
          const float v = (1 - fy) * ((1 - fx) * s00 + fx * s10) + fy * ((1 - fx) * s01 + fx * s11);
          to[j] = v > 0.5f ? 1 : 0;
        }
      }
    }
  }
  FCells = std::move(cells);
  FWidth = newWidth;
  FHeight = newHeight;
  FCellCount = count;
}
