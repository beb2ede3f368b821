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
  // The same square cell for both axes, as the terrain is drawn.
  const float sx = map.CellSize(), sz = sx;
  // The ground between a cell and the one before it blends both: what stands up to a cell before
  // the rectangle's first column or row stands on changed ground too.
  const float x0 = float(int32_t(float(r.Left - 1) * sx)), z0 = float(int32_t(float(r.Bottom - 1) * sz));
  const float x1 = float(int32_t(float(r.Right) * sx)), z1 = float(int32_t(float(r.Top) * sz));
  TTerrainArea area;
  area.MinX = std::min(x0, x1);
  area.MaxX = std::max(x0, x1);
  area.MinZ = std::min(z0, z1);
  area.MaxZ = std::max(z0, z1);
  area.Set = true;
  return area;
}

namespace {

// One number as "%g" writes it (six significant digits). The positions a person points at lie
// between 1e-4 and 1e6, where "%g" writes fixed notation: those are rounded here on the value
// scaled to six whole digits, which a long double holds to within 1e-13, so the rounding is the
// exact value's unless the scaled value lies within 1e-9 of a tie. Those few, and every other
// number, go to the library's exact conversion, whose large tables make it slow when cold (it
// ran at every mouse move).
char* PutNumber(char* at, char* end, double v) {
  const double m = std::fabs(v);
  if (m >= 1e-4 && m < 1e6) {
    static constexpr long double kPowers[] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L, 1e9L};
    int k = 0;
    long double scaled = m;
    while (scaled < 1e5L && k < 9) scaled = (long double)m * kPowers[++k];
    const long double whole = std::floor(scaled), fraction = scaled - whole;
    if (scaled >= 1e5L && std::fabs(fraction - 0.5L) > 1e-9L) {
      int64_t n = int64_t(whole) + (fraction > 0.5L ? 1 : 0);
      if (n == 1000000) {
        n = 100000;
        --k;
      }
      // n has six digits; the value is n / 10^k, its first digit at 10^(5 - k).
      if (k >= 0) {
        char digits[6];
        for (int i = 5; i >= 0; --i, n /= 10) digits[i] = char('0' + n % 10);
        int last = 5;
        while (last >= 0 && last >= 6 - k && digits[last] == '0') --last;
        if (v < 0) *at++ = '-';
        const int integerDigits = 6 - k;
        if (integerDigits > 0) {
          for (int i = 0; i < integerDigits; ++i) *at++ = digits[i];
          if (last >= integerDigits) {
            *at++ = '.';
            for (int i = integerDigits; i <= last; ++i) *at++ = digits[i];
          }
        } else {
          *at++ = '0';
          *at++ = '.';
          for (int i = integerDigits; i < 0; ++i) *at++ = '0';
          for (int i = 0; i <= last; ++i) *at++ = digits[i];
        }
        return at;
      }
    }
  }
  return std::to_chars(at, end, v, std::chars_format::general, 6).ptr;
}

}  // namespace

int FormatPositionText(char (&text)[kPositionTextSize], double x, double y, double z) {
  // Each number as printf's "%g" gives it (std::to_chars with a precision is defined so), written
  // without printf's format parsing and locale.
  char* at = text;
  char* const end = text + kPositionTextSize;
  auto put = [&](const char* s) {
    while (*s) *at++ = *s++;
  };
  auto number = [&](double v) { at = PutNumber(at, end, v); };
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
