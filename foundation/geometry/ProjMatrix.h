#pragma once
// Projection matrices of the 3D views.
#include <memory>

#include "foundation/geometry/Matrix.h"

class TProjMatrix : public TMatrixBase {
public:
  TProjMatrix() = default;
  ~TProjMatrix() override = default;

  virtual std::unique_ptr<TProjMatrix> Clone() const = 0;
  virtual bool IsPerspective() const = 0;
  virtual void TransformPoint(const TVector3d& point, TVector3d& result) const = 0;
  // Strides counted in whole vectors.
  virtual void TransformPoints(int32_t count, const TVector3d* source, int32_t sourceStride, TVector3d* result,
                               int32_t resultStride) const = 0;
};

class TPerspectiveMatrix : public TProjMatrix {
public:
  // Near 30, far 10000, with the fixed scale factors 2.
  TPerspectiveMatrix();
  // Vertical field of view in radians; the view looks down -z. A width or height below 1 (a
  // minimised view) counts as 1.
  TPerspectiveMatrix(float width, float height, float nearPlane, float farPlane, float fieldOfView);

  std::unique_ptr<TProjMatrix> Clone() const override;
  bool IsPerspective() const override { return true; }
  // The full product of (x, y, z, 1), divided by the resulting w.
  void TransformPoint(const TVector3d& point, TVector3d& result) const override;
  void TransformPoints(int32_t count, const TVector3d* source, int32_t sourceStride, TVector3d* result,
                       int32_t resultStride) const override;
};

class TOrthoMatrix : public TProjMatrix {
public:
  TOrthoMatrix() = default;
  // The half size spans the shorter side of a width x height view. A width or height below 1
  // counts as 1.
  TOrthoMatrix(float halfSize, float width, float height, float nearPlane, float farPlane);

  // An edge pair that spans nothing leaves that axis's elements as they were.
  void SetOrtho(float left, float right, float bottom, float top, float nearPlane, float farPlane);

  std::unique_ptr<TProjMatrix> Clone() const override;
  bool IsPerspective() const override { return false; }
  // x and y through the 2 x 3 part without translation; z becomes 1 / z (1 when z is 0).
  void TransformPoint(const TVector3d& point, TVector3d& result) const override;
  void TransformPoints(int32_t count, const TVector3d* source, int32_t sourceStride, TVector3d* result,
                       int32_t resultStride) const override;
};
