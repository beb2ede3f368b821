#include <algorithm>
#include <vector>

#include "foundation/geometry/PointGroup.h"
#include "foundation/heightmap/PolygonScan.h"
#include "foundation/heightmap/SelectionMask.h"

void FillMaskPolygon(const TPointGroup& polygon, TSelectionMask& mask, bool value) {
  std::vector<TScanPoint> points(size_t(polygon.Count()));
  for (int32_t i = 0; i < polygon.Count(); ++i) points[size_t(i)] = {polygon.Points(i)->x, polygon.Points(i)->y, 0};
  const uint8_t cell = value ? 1 : 0;
  ScanPolygon(points.data(), int32_t(points.size()), [&](int32_t y, float xa, float, float xb, float) {
    if (int32_t(xa) > int32_t(xb)) std::swap(xa, xb);
    if (int32_t(xa - xb) == 0) {
      mask.SetCell(int32_t(xa), y, cell);
      return;
    }
    const int32_t first = std::max(int32_t(xa), 0), last = std::min(int32_t(xb), mask.GetWidth() - 1);
    for (int32_t x = first; x <= last; ++x) mask.SetCell(x, y, cell);
  });
}
