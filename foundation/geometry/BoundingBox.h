#pragma once
// Axis-aligned box for culling and extents.
#include "foundation/geometry/Vector.h"

class TMatrix;

class TBoundingBox {
public:
  // All six values 0; SetEmpty gives the box that any Extend replaces.
  TBoundingBox() = default;
  TBoundingBox(const TVector3d& minimum, const TVector3d& maximum) : Min(minimum), Max(maximum) {}
  TBoundingBox(const TBoundingBox&) = default;
  TBoundingBox& operator=(const TBoundingBox&) = default;

  void SetEmpty();
  float SizeX() const { return Max.x - Min.x; }
  float SizeY() const { return Max.y - Min.y; }
  float SizeZ() const { return Max.z - Min.z; }
  TVector3d Centre() const { return (Min + Max) * 0.5f; }

  // A value that is not >= the minimum replaces it, so a NaN does too.
  void Extend(const TVector3d& point);
  void Extend(const TBoundingBox& box);
  // The box around the eight corners carried through the matrix.
  TBoundingBox Transform(const TMatrix& matrix) const;

  TVector3d Min;
  TVector3d Max;
};
