#include "engine/Transform.h"

#include "foundation/Streams.h"

void TTransform::Write(TOStreamBase& s) const {
  s << int32_t(0);
  FMatrix.Write(s);
  FInverse.Write(s);
}

void TTransform::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  FMatrix.Read(s);
  FInverse.Read(s);
}

const TMatrix& TObjectRotation::GetMatrix() {
  if (!FMatrixValid) {
    FMatrix = FQuaternion.GetMatrix();
    FMatrixValid = true;
  }
  return FMatrix;
}

void TObjectRotation::Rotate(const TMatrix& matrix) {
  GetMatrix();
  FMatrix.Multiply(matrix);
  TVector3d moved;
  matrix.TransformPoint(FXAxis, moved);
  FXAxis = moved;
  matrix.TransformPoint(FYAxis, moved);
  FYAxis = moved;
  matrix.TransformPoint(FZAxis, moved);
  FZAxis = moved;
  FQuaternion.SetFromRotation(FMatrix.m, 4);
  FAnglesValid = false;
}

const TVector3d& TObjectRotation::GetEulerAngles() {
  if (!FAnglesValid) {
    // From the matrix, not the float quaternion: its elements carry the rotation more closely.
    const TMatrix& m = GetMatrix();
    double e[16];
    for (int i = 0; i < 16; ++i) e[i] = m.m[i];
    FEulerAngles = EulerAnglesOfRotation(e);
    FAnglesValid = true;
  }
  return FEulerAngles;
}
