#include "foundation/brush/BrushBitmap.h"

#include <algorithm>
#include <cmath>

#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/Bitmap32.h"

namespace {
constexpr int32_t WeightLimit = 32767;

// Truncated toward zero and clamped to the weight range; the float is clamped first, so a huge
// value never reaches an undefined conversion.
int16_t ClampedWeight(float value) {
  if (!(value > -WeightLimit)) return -WeightLimit;
  if (value > WeightLimit) return WeightLimit;
  return static_cast<int16_t>(value);
}
}  // namespace

TBrushBitmap::TBrushBitmap(int32_t diameter, uint8_t storageKind)
    : FStorageKind(storageKind), FDiameter(std::max(diameter, 0)) {
  Allocate();
}

void TBrushBitmap::Allocate() {
  size_t cells = static_cast<size_t>(FDiameter) * FDiameter;
  FWeights.reset(cells ? new int16_t[cells]() : nullptr);
  FDiscFirst.reset(FDiameter ? new int32_t[FDiameter] : nullptr);
  FDiscLast.reset(FDiameter ? new int32_t[FDiameter] : nullptr);
  for (int32_t y = 0; y < FDiameter; ++y) {
    UnclampedSpan(y, FDiscFirst[y], FDiscLast[y]);
    FDiscFirst[y] = std::max(FDiscFirst[y], 0);
    FDiscLast[y] = std::min(FDiscLast[y], FDiameter - 1);
  }
}

void TBrushBitmap::UnclampedSpan(int32_t y, int32_t& first, int32_t& last) const {
  float radius = FDiameter / 2.0f;
  float centre = (FDiameter - 1) / 2.0f;
  float offset = centre - static_cast<float>(y);
  float half = std::sqrt(radius * radius - offset * offset);
  first = static_cast<int32_t>(centre - half + 0.5f);
  last = static_cast<int32_t>(centre + half + 0.5f);
}

bool TBrushBitmap::IsInside(int32_t x, int32_t y) const {
  if (y < 0 || y >= FDiameter) return false;
  int32_t first, last;
  UnclampedSpan(y, first, last);
  return x >= first && x <= last;
}

template <class F>
void TBrushBitmap::ForDiscCells(F&& weightOf) {
  float centre = (FDiameter - 1) / 2.0f;
  for (int32_t i = 0; i < FDiameter; ++i) {
    int32_t first, last;
    DiscSpan(i, first, last);
    float di = static_cast<float>(i) - centre;
    for (int32_t j = first; j <= last; ++j) {
      float dj = static_cast<float>(j) - centre;
      float dist = std::sqrt(dj * dj + di * di);
      weightOf(j, i, dist);
    }
  }
}

bool TBrushBitmap::BeginShape(TBrushShape shape, int32_t strength) {
  FShape = shape;
  FStrength = strength;
  if (FDiameter != 1) return false;
  SetValue(0, 0, ClampedWeight(static_cast<float>(strength)));
  return true;
}

void TBrushBitmap::MakeRoundBrush(int32_t strength) {
  if (BeginShape(bsRound, strength)) return;
  float radius = FDiameter / 2.0f;
  float centre = (FDiameter - 1) / 2.0f;
  float scale = static_cast<float>(strength) / centre;
  ForDiscCells([&](int32_t j, int32_t i, float dist) {
    float g = radius * radius - dist * dist;
    if (g > 0) SetValue(j, i, ClampedWeight(scale * std::sqrt(g)));
  });
}

void TBrushBitmap::MakePointBrush(int32_t strength) {
  if (BeginShape(bsPoint, strength)) return;
  float radius = FDiameter / 2.0f;
  float centre = (FDiameter - 1) / 2.0f;
  float slope = static_cast<float>(strength) / (centre != 0 ? centre : 1.0f);
  ForDiscCells([&](int32_t j, int32_t i, float dist) {
    float g = radius - dist;
    if (g > 0) SetValue(j, i, ClampedWeight(g * slope));
  });
}

void TBrushBitmap::MakeFlatBrush(int32_t strength) { MakeUniform(bsFlat, strength); }

void TBrushBitmap::MakeDisc(int32_t value) { MakeUniform(bsDisc, value); }

void TBrushBitmap::MakeUniform(TBrushShape shape, int32_t value) {
  if (BeginShape(shape, value)) return;
  const int16_t weight = ClampedWeight(static_cast<float>(value));
  ForDiscCells([&](int32_t j, int32_t i, float) { SetValue(j, i, weight); });
}

void TBrushBitmap::MakeCustomBrush(const TBitmap32& image, int32_t strength) {
  FShape = bsCustom;
  FStrength = strength;
  FDiameter = std::min(image.Width(), image.Height());
  Allocate();
  float factor = static_cast<float>(strength) / 255.0f;
  for (int32_t i = 0; i < FDiameter; ++i) {
    for (int32_t j = 0; j < FDiameter; ++j) {
      const uint8_t* pixel = image.GetPixel(j, i);
      int32_t grey = (pixel[0] + pixel[1] + pixel[2]) / 3;
      SetValue(j, i, ClampedWeight(static_cast<float>(grey) * factor));
    }
  }
}

TCellRect TBrushBitmap::GetRect(int32_t x, int32_t y) const {
  int32_t r = Radius();
  TCellRect rect;
  rect.Left = x - r;
  rect.Right = x + FDiameter - r;
  rect.Bottom = y - r;
  rect.Top = y + FDiameter - r;
  return rect;
}

void TBrushBitmap::SampleHeightMap(const TTileHeightMap& map, int32_t x, int32_t y, int32_t offset) {
  int32_t r = Radius();
  int32_t width = map.GetWidth();
  int32_t height = map.GetHeight();
  for (int32_t i = 0; i < FDiameter; ++i) {
    int32_t first, last;
    DiscSpan(i, first, last);
    int32_t my = y + i - r;
    for (int32_t j = 0; j < FDiameter; ++j) {
      int32_t mx = x + j - r;
      int16_t weight = 0;
      if (j >= first && j <= last && mx >= 0 && mx < width && my >= 0 && my < height) {
        int32_t sum = offset + map.GetValue(mx, my);
        weight = static_cast<int16_t>(std::clamp(sum, -WeightLimit, WeightLimit));
      }
      SetValue(j, i, weight);
    }
  }
}
