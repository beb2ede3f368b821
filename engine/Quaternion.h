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
  // (yaw, pitch, roll) in radians, read from the rotation this quaternion stands for.
  TVector3d GetEulerAngles() const;

  float x = 0;
  float y = 0;
  float z = 0;
  float w = 1;
};

// The Euler angles (yaw, pitch, roll; radians) of a rotation given by the 3 x 3 part of a matrix,
// element (row, column) at 4 x row + column, as built by RotateZ(roll), RotateY(yaw), RotateX(pitch):
// yaw in [-pi/2, pi/2], pitch and roll in (-pi, pi]. Worked in double from the elements themselves
// (a float quaternion's arcsine near 1 turned a yaw of 90 degrees into 89.985). Where the yaw is a
// quarter turn, pitch and roll turn about the same axis: their sum is given as the pitch and the roll
// is 0, rather than a pair that float noise would pick (such as -180 and -180).
TVector3d EulerAnglesOfRotation(const double* elements);
