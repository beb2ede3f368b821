#include "foundation/geometry/Ray.h"

#include "foundation/geometry/Matrix.h"

TRay::TRay(const TVector3d& origin, const TVector3d& direction) : Origin(origin), Direction(direction.Normalised()) {}

TRay TRay::Transform(const TMatrix& matrix) const {
  TRay result;
  matrix.TransformPoint(Origin, result.Origin);
  TVector3d zero(0, 0, 0);
  TVector3d zeroImage;
  TVector3d directionImage;
  matrix.TransformPoint(zero, zeroImage);
  matrix.TransformPoint(Direction, directionImage);
  result.Direction = (directionImage - zeroImage).Normalised();
  return result;
}
