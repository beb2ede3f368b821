#pragma once
// Rotation quaternions and their conversions to and from matrices, axis and angle, and Euler
// angles (object rotation and the object handle).
#include "foundation/geometry/Matrix.h"
#include "foundation/geometry/Vector.h"

class TQuaternion {
public:
  TQuaternion() = default;
  TQuaternion(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

  // kind 4: sixteen matrix elements; kind 3: nine elements of a 3 x 3 rotation. Any other kind
  // leaves the quaternion as it is.
  void SetFromRotation(const float* elements, int kind);
  // The conversion the object handle uses; its x, y, z come out negated against SetFromRotation.
  void SetFromMatrix(const TMatrix& matrix);
  TMatrix GetMatrix() const;
  // Angle 0 about (0, 0, 1) for a quaternion without vector part.
  void GetAxisAngle(TVector3d& axis, float& angle) const;
  TVector3d GetEulerAngles() const;

  float x = 0;
  float y = 0;
  float z = 0;
  float w = 1;
};
