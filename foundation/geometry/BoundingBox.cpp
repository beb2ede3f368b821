#include "foundation/geometry/BoundingBox.h"

#include "foundation/geometry/Matrix.h"

namespace {
// 2^31 as a float, the bound of the empty box.
constexpr float EmptyBound = 2147483648.0f;

void ExtendAxis(float value, float& minimum, float& maximum) {
  if (!(value >= minimum)) minimum = value;
  if (value > maximum) maximum = value;
}
}  // namespace

void TBoundingBox::SetEmpty() {
  Min = TVector3d(EmptyBound, EmptyBound, EmptyBound);
  Max = TVector3d(-EmptyBound, -EmptyBound, -EmptyBound);
}

void TBoundingBox::Extend(const TVector3d& point) {
  ExtendAxis(point.x, Min.x, Max.x);
  ExtendAxis(point.y, Min.y, Max.y);
  ExtendAxis(point.z, Min.z, Max.z);
}

void TBoundingBox::Extend(const TBoundingBox& box) {
  TVector3d minimum = box.Min;
  TVector3d maximum = box.Max;
  Extend(minimum);
  Extend(maximum);
}

TBoundingBox TBoundingBox::Transform(const TMatrix& matrix) const {
  TVector3d corners[8];
  for (int i = 0; i < 8; ++i)
    corners[i] = TVector3d((i & 1) ? Max.x : Min.x, (i & 2) ? Max.y : Min.y, (i & 4) ? Max.z : Min.z);
  TVector3d carried[8];
  matrix.TransformPoints(8, corners, 1, carried, 1);
  TBoundingBox result;
  result.SetEmpty();
  for (const TVector3d& c : carried) result.Extend(c);
  return result;
}
