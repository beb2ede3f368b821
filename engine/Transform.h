#pragma once
// Transform records shared by inserts, the camera and the object tools: a matrix with its inverse,
// and a rotation held as axes and a quaternion.
#include "engine/Quaternion.h"
#include "foundation/geometry/Matrix.h"
#include "foundation/geometry/Vector.h"

class TOStreamBase;
class TIStreamBase;

class TTransform {
public:
  TTransform() = default;
  explicit TTransform(const TMatrix& matrix) : FMatrix(matrix), FInverse(matrix.Inverse()) {}
  TTransform(const TMatrix& matrix, const TMatrix& inverse) : FMatrix(matrix), FInverse(inverse) {}
  TTransform(const TTransform&) = default;
  TTransform& operator=(const TTransform&) = default;

  void Assign(const TTransform& other) { *this = other; }
  const TMatrix& GetMatrix() const { return FMatrix; }
  const TMatrix& GetInverseMatrix() const { return FInverse; }

  // int32 0, the matrix record, the inverse's record.
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

private:
  TMatrix FMatrix;
  TMatrix FInverse;
};

class TObjectRotation {
public:
  // Brought up to date from the quaternion when stale.
  const TMatrix& GetMatrix();
  // Applies a further rotation after the current one.
  void Rotate(const TMatrix& matrix);
  const TVector3d& GetEulerAngles();

  const TVector3d& XAxis() const { return FXAxis; }
  const TVector3d& YAxis() const { return FYAxis; }
  const TVector3d& ZAxis() const { return FZAxis; }
  const TQuaternion& Quaternion() const { return FQuaternion; }

private:
  TVector3d FXAxis{1, 0, 0};
  TVector3d FYAxis{0, 1, 0};
  TVector3d FZAxis{0, 0, 1};
  TQuaternion FQuaternion;
  bool FMatrixValid = true;
  TMatrix FMatrix;
  bool FAnglesValid = true;
  TVector3d FEulerAngles;
};
