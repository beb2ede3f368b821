#pragma once
// A closed 2-D rectangle (points on the edges are inside) with the clipping tests of the
// heightmap line operations and the terrain's level-of-detail culling.
#include <cstdint>

#include "foundation/geometry/Vector.h"

struct TRect2d {
  float MinX = 0;
  float MinY = 0;
  float MaxX = 0;
  float MaxY = 0;

  TRect2d() = default;
  TRect2d(float minX, float minY, float maxX, float maxY) : MinX(minX), MinY(minY), MaxX(maxX), MaxY(maxY) {}
};

enum : uint32_t { OutLeft = 1, OutRight = 2, OutBelow = 4, OutAbove = 8 };

// 1: x below the minimum x, 2: above the maximum x, 4: y below the minimum y, 8: above the maximum y.
uint32_t RectOutCode(const TRect2d& rect, const TVector2d& point);
// Moves `end` along the segment onto the rectangle's edge lines named by its outcode: first in x,
// then in y only when the outcode had a y bit to begin with.
void ClipSegmentEnd(const TRect2d& rect, TVector2d& end, const TVector2d& other, uint32_t outcode);
// One clipping pass over both ends; false when the segment lies beyond one edge. The first end
// may have moved even when the result is false.
bool ClipSegmentToRect(const TRect2d& rect, TVector2d& first, TVector2d& second);
// The square of the half size around the centre's x and z against the rectangle, whose axes are
// x and z: 0 inside, 1 partly inside, 2 outside.
int ClassifySquareInRect(const TRect2d& rect, const TVector3d& centre, float halfSize);
