#include "shell/editor/ViewMaths.h"

#include <algorithm>
#include <cmath>
#include <charconv>

#include "foundation/heightmap/TerrainHeightMap.h"

int32_t SampleStepCode(int32_t n) {
  if (n <= 1) return 0;
  if (n == 2) return 1;
  if (n <= 4) return 2;
  return 3;
}

int32_t SampleStepCount(int64_t vertexCount) {
  float v = std::sqrt(float(vertexCount) / 300000.0f);
  if (v < 1.0f) v = 1.0f;
  return int32_t(v);
}

TTerrainArea CellRectToWorldArea(const TTerrainHeightMap& map, const TCellRect& r) {
  const float sx = map.SpacingX, sz = map.SpacingY;
  const float x0 = float(int32_t(float(r.Left) * sx)), z0 = float(int32_t(float(r.Bottom) * sz));
  const float x1 = float(int32_t(float(r.Right) * sx)), z1 = float(int32_t(float(r.Top) * sz));
  TTerrainArea area;
  area.MinX = std::min(x0, x1);
  area.MaxX = std::max(x0, x1);
  area.MinZ = std::min(z0, z1);
  area.MaxZ = std::max(z0, z1);
  area.Set = true;
  return area;
}

int FormatPositionText(char (&text)[kPositionTextSize], double x, double y, double z) {
  // Each number as printf's "%g" gives it (std::to_chars with a precision is defined so), written
  // without printf's format parsing and locale: the text follows every mouse move.
  char* at = text;
  char* const end = text + kPositionTextSize;
  auto put = [&](const char* s) {
    while (*s) *at++ = *s++;
  };
  auto number = [&](double v) { at = std::to_chars(at, end, v, std::chars_format::general, 6).ptr; };
  put("{");
  number(x);
  put(", ");
  number(y);
  put(", ");
  number(z);
  put("}");
  return int(at - text);
}

std::string FormatPositionText(double x, double y, double z) {
  char text[kPositionTextSize];
  return std::string(text, size_t(FormatPositionText(text, x, y, z)));
}
