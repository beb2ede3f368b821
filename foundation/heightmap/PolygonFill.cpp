#include "foundation/heightmap/PolygonFill.h"

#include <algorithm>
#include <vector>

#include "foundation/brush/Filter.h"
#include "foundation/heightmap/PolygonScan.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/heightmap/TileHeightMap.h"

namespace {

// Points far beyond any map are pulled in before truncation, so every coordinate converts to an
// int32 and a span's x keeps moving when stepped by 1.
constexpr float CoordinateLimit = 4194304.0f;

float LimitCoordinate(float v) {
  if (!(v > -CoordinateLimit)) return -CoordinateLimit;
  return v > CoordinateLimit ? CoordinateLimit : v;
}

int32_t TruncCoordinate(float v) { return static_cast<int32_t>(LimitCoordinate(v)); }

// Calls cell(x, z) for the cells of one span, ends exchanged so that it runs left to right.
template <class Cell>
void WalkSpan(float xa, float za, float xb, float zb, Cell&& cell) {
  if (static_cast<int32_t>(xa) > static_cast<int32_t>(xb)) {
    std::swap(xa, xb);
    std::swap(za, zb);
  }
  if (static_cast<int32_t>(xa - xb) == 0) {
    cell(static_cast<int32_t>(xa), za);
    return;
  }
  int32_t n = static_cast<int32_t>(xb - xa);
  float step = (zb - za) / static_cast<float>(n);
  float x = xa;
  float z = za;
  int32_t end = static_cast<int32_t>(xb);
  cell(static_cast<int32_t>(x), z);
  while (static_cast<int32_t>(x) < end) {
    x += 1.0f;
    z += step;
    cell(static_cast<int32_t>(x), z);
  }
}

}  // namespace

void TPolyInfo::Fill(TTileHeightMap& map, const TSelectionMask* mask, const TTileHeightMap* source,
                     TCellRect* written) const {
  bool any = false;
  TCellRect reach;
  auto wrote = [&](int32_t x, int32_t y) {
    if (!any) {
      reach = TCellRect(x, y + 1, x + 1, y);
      any = true;
      return;
    }
    reach.Left = std::min(reach.Left, x);
    reach.Right = std::max(reach.Right, x + 1);
    reach.Bottom = std::min(reach.Bottom, y);
    reach.Top = std::max(reach.Top, y + 1);
  };
  std::vector<TScanPoint> corners;
  corners.reserve(Count());
  for (int32_t i = 0; i < Count(); ++i) {
    const TPolyPoint* p = (*this)[i];
    corners.push_back({LimitCoordinate(p->x), LimitCoordinate(p->y), p->height});
  }
  const int32_t width = map.GetWidth();
  const int32_t height = map.GetHeight();
  const int32_t sourceWidth = source ? source->GetWidth() : 0;
  const int32_t sourceHeight = source ? source->GetHeight() : 0;
  ScanPolygon(corners.data(), static_cast<int32_t>(corners.size()), [&](int32_t y, float xa, float za, float xb, float zb) {
    if (y < 0 || y >= height) return;
    if (source && y >= sourceHeight) return;
    WalkSpan(xa, za, xb, zb, [&](int32_t x, float z) {
      if (x < 0 || x >= width) return;
      if (mask && !mask->IsSelected(x, y)) return;
      if (source) {
        if (x >= sourceWidth) return;
        map.SetInt16Value(x, y, source->GetValue(x, y));
      } else {
        map.SetInt16Value(x, y, ClampToInt16(z));
      }
      wrote(x, y);
    });
  });
  if (written) *written = any ? reach : TCellRect();
}

void TPolyInfo::GetBounds(TCellRect& rect) const {
  rect = TCellRect();
  if (Count() == 0) return;
  int32_t left = TruncCoordinate((*this)[0]->x);
  int32_t right = left;
  int32_t bottom = TruncCoordinate((*this)[0]->y);
  int32_t top = bottom;
  for (int32_t i = 1; i < Count(); ++i) {
    int32_t x = TruncCoordinate((*this)[i]->x);
    int32_t y = TruncCoordinate((*this)[i]->y);
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
  }
  rect.Left = left;
  rect.Right = right + 1;
  rect.Bottom = bottom;
  rect.Top = top + 1;
}
