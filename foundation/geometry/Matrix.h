#pragma once
// 4 x 4 float matrices in row-vector convention: p' = p x M, elements stored row by row
// (index = 4 x row + column), rows 0..2 the images of the axes, translation in elements 12..14.
// Every modifying operation of TMatrix applies after the transform the matrix already holds.
#include <cstdint>

#include "foundation/geometry/Vector.h"

class TOStreamBase;
class TIStreamBase;

class TMatrixBase {
public:
  TMatrixBase();
  TMatrixBase(const TMatrixBase&) = default;
  TMatrixBase& operator=(const TMatrixBase&) = default;
  virtual ~TMatrixBase() = default;

  void SetIdentity();
  const float* Elements() const { return m; }

  float m[16];
  // Set only when the matrix is known to be the identity; transforms then skip the arithmetic.
  bool IsIdentity;
};

class TMatrix : public TMatrixBase {
public:
  TMatrix() = default;
  TMatrix(const TMatrix&) = default;
  TMatrix& operator=(const TMatrix&) = default;
  ~TMatrix() override = default;

  virtual void TransformPoints(int32_t count, const TVector3d* source, int32_t sourceStride, TVector3d* result,
                               int32_t resultStride) const;
  virtual void TransformPoint(const TVector3d& point, TVector3d& result) const;

  // this = this x other for affine matrices: this transformation first, then the other.
  void Multiply(const TMatrix& other);
  // this = a x b, full 4 x 4, taking the other operand as it is when one is the identity.
  void SetProduct(const TMatrix& a, const TMatrix& b);

  void Translate(const TVector3d& v) { Translate(v.x, v.y, v.z); }
  void Translate(float x, float y, float z);
  void Scale(const TVector3d& v) { Scale(v.x, v.y, v.z); }
  void Scale(float x, float y, float z);
  // Radians about a unit axis (not normalised here).
  void Rotate(const TVector3d& axis, float angle);
  void RotateX(float angle);
  void RotateY(float angle);
  void RotateZ(float angle);
  // Replaces the 3 x 3 part from Euler angles in radians about x, y and z.
  void SetRotation(const TVector3d& angles);

  void RotateVector(TVector3d& vector) const;
  void RotateVector(const TVector3d& vector, TVector3d& result) const;

  TVector3d GetTranslation() const { return {m[12], m[13], m[14]}; }
  float ScaleX() const;
  float ScaleY() const;
  float ScaleZ() const;
  TVector3d GetScale() const { return {ScaleX(), ScaleY(), ScaleZ()}; }
  float UniformScale() const { return ScaleX(); }

  float Determinant() const;
  static float Determinant3(const float* nine);
  static float Determinant2(const float* four);
  TMatrix Adjoint() const;
  // The identity when the determinant's magnitude is below 1e-8.
  TMatrix Inverse() const;
  void Inverse(const TMatrix& source) { *this = source.Inverse(); }
  TMatrix RotationOnly() const;
  TMatrix WithoutTranslation() const;
  TMatrix Orthonormalised() const;
  TMatrix Transposed() const;

  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);
};
