#pragma once
// A picking ray: an origin and a direction of unit length (unless built from a zero vector).
#include "foundation/geometry/Vector.h"

class TMatrix;

class TRay {
public:
  TRay() = default;
  TRay(const TVector3d& origin, const TVector3d& direction);

  // The ray carried through a matrix: the origin as a point, the direction as the image of
  // origin + direction minus the image of the origin, so translation drops out of it.
  TRay Transform(const TMatrix& matrix) const;
  static TRay Transform(const TRay& ray, const TMatrix& matrix) { return ray.Transform(matrix); }

  TVector3d Origin;
  TVector3d Direction;
};
