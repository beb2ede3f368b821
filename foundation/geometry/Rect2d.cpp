#include "foundation/geometry/Rect2d.h"

#include <cmath>

namespace {
constexpr float NearlyZero = 0.000001f;
}

uint32_t RectOutCode(const TRect2d& rect, const TVector2d& point) {
  uint32_t code = 0;
  if (point.x < rect.MinX) code |= OutLeft;
  if (point.x > rect.MaxX) code |= OutRight;
  if (point.y < rect.MinY) code |= OutBelow;
  if (point.y > rect.MaxY) code |= OutAbove;
  return code;
}

void ClipSegmentEnd(const TRect2d& rect, TVector2d& end, const TVector2d& other, uint32_t outcode) {
  if (outcode & (OutLeft | OutRight)) {
    float edge = (outcode & OutLeft) ? rect.MinX : rect.MaxX;
    float dx = other.x - end.x;
    if (std::fabs(dx) > NearlyZero) end.y = end.y + (other.y - end.y) * (edge - end.x) / dx;
    end.x = edge;
    if (outcode & (OutBelow | OutAbove)) outcode = RectOutCode(rect, end);
  }
  if (outcode & (OutBelow | OutAbove)) {
    float edge = (outcode & OutBelow) ? rect.MinY : rect.MaxY;
    float dy = other.y - end.y;
    if (std::fabs(dy) > NearlyZero) end.x = end.x + (other.x - end.x) * (edge - end.y) / dy;
    end.y = edge;
  }
}

bool ClipSegmentToRect(const TRect2d& rect, TVector2d& first, TVector2d& second) {
  uint32_t firstCode = RectOutCode(rect, first);
  uint32_t secondCode = RectOutCode(rect, second);
  if (firstCode & secondCode) return false;
  if (firstCode != 0) ClipSegmentEnd(rect, first, second, firstCode);
  firstCode = RectOutCode(rect, first);
  bool inside = (firstCode & secondCode) == 0;
  if (inside && secondCode != 0) ClipSegmentEnd(rect, second, first, secondCode);
  return inside;
}

int ClassifySquareInRect(const TRect2d& rect, const TVector3d& centre, float halfSize) {
  const TVector2d corners[4] = {{centre.x - halfSize, centre.z - halfSize},
                                {centre.x + halfSize, centre.z - halfSize},
                                {centre.x + halfSize, centre.z + halfSize},
                                {centre.x - halfSize, centre.z + halfSize}};
  uint32_t any = 0;
  uint32_t all = ~0u;
  for (const TVector2d& c : corners) {
    uint32_t code = RectOutCode(rect, c);
    any |= code;
    all &= code;
  }
  if (all != 0) return 2;
  if (any != 0) return 1;
  return 0;
}
