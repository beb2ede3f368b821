#include "foundation/geometry/Matrix.h"

#include <cmath>
#include <cstring>

#include "foundation/Streams.h"

namespace {
constexpr float IdentityElements[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float SingularLimit = 0.00000001f;
}  // namespace

TMatrixBase::TMatrixBase() { SetIdentity(); }

void TMatrixBase::SetIdentity() {
  std::memcpy(m, IdentityElements, sizeof(m));
  IsIdentity = true;
}

void TMatrix::TransformPoint(const TVector3d& p, TVector3d& result) const {
  if (IsIdentity) {
    result = p;
    return;
  }
  float x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
  float y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
  float z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
  result = TVector3d(x, y, z);
}

void TMatrix::TransformPoints(int32_t count, const TVector3d* source, int32_t sourceStride, TVector3d* result,
                              int32_t resultStride) const {
  for (int32_t i = 0; i < count; ++i) TransformPoint(source[i * sourceStride], result[i * resultStride]);
}

void TMatrix::Multiply(const TMatrix& o) {
  float r[16];
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      float sum = m[row * 4] * o.m[col] + m[row * 4 + 1] * o.m[4 + col] + m[row * 4 + 2] * o.m[8 + col];
      if (row == 3) sum += o.m[12 + col];
      r[row * 4 + col] = sum;
    }
    r[row * 4 + 3] = row == 3 ? 1.0f : 0.0f;
  }
  std::memcpy(m, r, sizeof(m));
  IsIdentity = false;
}

void TMatrix::SetProduct(const TMatrix& a, const TMatrix& b) {
  if (a.IsIdentity) {
    *this = b;
    return;
  }
  if (b.IsIdentity) {
    *this = a;
    return;
  }
  float r[16];
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[row * 4 + k] * b.m[k * 4 + col];
      r[row * 4 + col] = sum;
    }
  std::memcpy(m, r, sizeof(m));
  IsIdentity = false;
}

void TMatrix::Translate(float x, float y, float z) {
  m[12] += x;
  m[13] += y;
  m[14] += z;
  IsIdentity = false;
}

void TMatrix::Scale(float x, float y, float z) {
  for (int row = 0; row < 4; ++row) {
    m[row * 4] *= x;
    m[row * 4 + 1] *= y;
    m[row * 4 + 2] *= z;
  }
  IsIdentity = false;
}

void TMatrix::Rotate(const TVector3d& axis, float angle) {
  float c = std::cos(angle);
  float s = std::sin(angle);
  float t = 1 - c;
  float x = axis.x, y = axis.y, z = axis.z;
  TMatrix r;
  r.m[0] = t * x * x + c;
  r.m[1] = t * x * y + s * z;
  r.m[2] = t * x * z - s * y;
  r.m[4] = t * x * y - s * z;
  r.m[5] = t * y * y + c;
  r.m[6] = t * y * z + s * x;
  r.m[8] = t * x * z + s * y;
  r.m[9] = t * y * z - s * x;
  r.m[10] = t * z * z + c;
  r.IsIdentity = false;
  Multiply(r);
}

void TMatrix::RotateX(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  for (int row = 0; row < 4; ++row) {
    float e1 = m[row * 4 + 1], e2 = m[row * 4 + 2];
    m[row * 4 + 1] = c * e1 - s * e2;
    m[row * 4 + 2] = c * e2 + s * e1;
  }
  IsIdentity = false;
}

void TMatrix::RotateY(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  for (int row = 0; row < 4; ++row) {
    float e0 = m[row * 4], e2 = m[row * 4 + 2];
    m[row * 4] = c * e0 + s * e2;
    m[row * 4 + 2] = c * e2 - s * e0;
  }
  IsIdentity = false;
}

void TMatrix::RotateZ(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  for (int row = 0; row < 4; ++row) {
    float e0 = m[row * 4], e1 = m[row * 4 + 1];
    m[row * 4] = c * e0 - s * e1;
    m[row * 4 + 1] = c * e1 + s * e0;
  }
  IsIdentity = false;
}

void TMatrix::SetRotation(const TVector3d& angles) {
  float cx = std::cos(angles.x), sx = std::sin(angles.x);
  float cy = std::cos(angles.y), sy = std::sin(angles.y);
  float cz = std::cos(angles.z), sz = std::sin(angles.z);
  m[0] = cy * cz;
  m[1] = cy * sz;
  m[2] = -sy;
  m[4] = sx * sy * cz - cx * sz;
  m[5] = sx * sy * sz + cx * cz;
  m[6] = sx * cy;
  m[8] = cx * sy * cz + sx * sz;
  m[9] = cx * sy * sz - sx * cz;
  m[10] = cx * cy;
  IsIdentity = false;
}

void TMatrix::RotateVector(TVector3d& v) const { RotateVector(TVector3d(v), v); }

void TMatrix::RotateVector(const TVector3d& v, TVector3d& result) const {
  float x = v.x * m[0] + v.y * m[4] + v.z * m[8];
  float y = v.x * m[1] + v.y * m[5] + v.z * m[9];
  float z = v.x * m[2] + v.y * m[6] + v.z * m[10];
  result = TVector3d(x, y, z);
}

float TMatrix::ScaleX() const { return std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]); }
float TMatrix::ScaleY() const { return std::sqrt(m[1] * m[1] + m[5] * m[5] + m[9] * m[9]); }
float TMatrix::ScaleZ() const { return std::sqrt(m[2] * m[2] + m[6] * m[6] + m[10] * m[10]); }

float TMatrix::Determinant2(const float* e) { return e[0] * e[3] - e[1] * e[2]; }

float TMatrix::Determinant3(const float* e) {
  return e[0] * (e[4] * e[8] - e[5] * e[7]) - e[1] * (e[3] * e[8] - e[5] * e[6]) + e[2] * (e[3] * e[7] - e[4] * e[6]);
}

namespace {
// The 3 x 3 block left when row `row` and column `col` are struck out.
void Minor(const float* m, int row, int col, float* nine) {
  int n = 0;
  for (int r = 0; r < 4; ++r) {
    if (r == row) continue;
    for (int c = 0; c < 4; ++c) {
      if (c == col) continue;
      nine[n++] = m[r * 4 + c];
    }
  }
}
}  // namespace

float TMatrix::Determinant() const {
  float result = 0;
  float nine[9];
  for (int col = 0; col < 4; ++col) {
    Minor(m, 0, col, nine);
    float d = m[col] * Determinant3(nine);
    result += (col & 1) ? -d : d;
  }
  return result;
}

TMatrix TMatrix::Adjoint() const {
  TMatrix r;
  float nine[9];
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      Minor(m, row, col, nine);
      float cofactor = Determinant3(nine);
      if ((row + col) & 1) cofactor = -cofactor;
      r.m[col * 4 + row] = cofactor;
    }
  r.IsIdentity = false;
  return r;
}

TMatrix TMatrix::Inverse() const {
  float det = Determinant();
  if (!(std::fabs(det) >= SingularLimit)) return TMatrix();
  TMatrix r = Adjoint();
  for (float& e : r.m) e /= det;
  return r;
}

TMatrix TMatrix::RotationOnly() const {
  TMatrix r = *this;
  float lengths[3] = {ScaleX(), ScaleY(), ScaleZ()};
  for (int col = 0; col < 3; ++col) {
    float len = lengths[col] != 0 ? lengths[col] : 1.0f;
    for (int row = 0; row < 3; ++row) r.m[row * 4 + col] /= len;
  }
  r.m[12] = r.m[13] = r.m[14] = 0;
  return r;
}

TMatrix TMatrix::WithoutTranslation() const {
  TMatrix r = *this;
  r.m[12] = r.m[13] = r.m[14] = 0;
  return r;
}

TMatrix TMatrix::Orthonormalised() const {
  TMatrix r = *this;
  TVector3d row0(m[0], m[1], m[2]);
  TVector3d row1(m[4], m[5], m[6]);
  row0 = row0.Normalised();
  row1 = row1.Normalised();
  TVector3d row2 = row0.Cross(row1);
  row0 = row1.Cross(row2);
  const TVector3d rows[3] = {row0, row1, row2};
  for (int i = 0; i < 3; ++i) {
    r.m[i * 4] = rows[i].x;
    r.m[i * 4 + 1] = rows[i].y;
    r.m[i * 4 + 2] = rows[i].z;
    r.m[i * 4 + 3] = 0;
  }
  r.m[12] = r.m[13] = r.m[14] = 0;
  r.m[15] = 1;
  return r;
}

TMatrix TMatrix::Transposed() const {
  TMatrix r = *this;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) r.m[col * 4 + row] = m[row * 4 + col];
  return r;
}

void TMatrix::Write(TOStreamBase& s) const {
  s << int32_t(0) << uint32_t(0);
  for (float e : m) s << e;
}

void TMatrix::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  CheckRemaining(s, 4 + 16 * 4);
  uint32_t reserved = 0;
  s >> reserved;
  float e[16];
  for (float& v : e) s >> v;
  std::memcpy(m, e, sizeof(m));
  IsIdentity = false;
}
