#include "engine/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void TQuaternion::SetFromRotation(const float* elements, int kind) {
  float e[16];
  if (kind == 4) {
    std::copy(elements, elements + 16, e);
  } else if (kind == 3) {
    std::fill(e, e + 16, 0.0f);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) e[4 * r + c] = elements[3 * r + c];
    e[15] = 1;
  } else {
    return;
  }
  float t = e[0] + e[5] + e[10] + 1;
  if (t > 0.01f) {
    float s = 2 * std::sqrt(t);
    x = (e[9] - e[6]) / s;
    y = (e[2] - e[8]) / s;
    z = (e[4] - e[1]) / s;
    w = s / 4;
  } else if (e[0] > e[5] && e[0] > e[10]) {
    float s = 2 * std::sqrt(1 + e[0] - e[5] - e[10]);
    x = s / 4;
    y = (e[4] + e[1]) / s;
    z = (e[2] + e[8]) / s;
    w = (e[9] - e[6]) / s;
  } else if (e[5] > e[10]) {
    float s = 2 * std::sqrt(1 + e[5] - e[0] - e[10]);
    x = (e[4] + e[1]) / s;
    y = s / 4;
    z = (e[9] + e[6]) / s;
    w = (e[2] - e[8]) / s;
  } else {
    float s = 2 * std::sqrt(1 + e[10] - e[0] - e[5]);
    x = (e[2] + e[8]) / s;
    y = (e[9] + e[6]) / s;
    z = s / 4;
    w = (e[4] - e[1]) / s;
  }
}

void TQuaternion::SetFromMatrix(const TMatrix& matrix) {
  const float* m = matrix.m;
  auto at = [m](int r, int c) { return m[4 * r + c]; };
  float trace = m[0] + m[5] + m[10];
  if (trace > 0) {
    float s = std::sqrt(trace + 1);
    w = s / 2;
    s = 0.5f / s;
    x = (m[9] - m[6]) * s;
    y = (m[2] - m[8]) * s;
    z = (m[4] - m[1]) * s;
    return;
  }
  static const int next[3] = {1, 2, 0};
  int i = 0;
  if (m[5] > m[0]) i = 1;
  if (m[10] > at(i, i)) i = 2;
  int j = next[i], k = next[j];
  float q[3];
  float s = std::sqrt(at(i, i) - (at(j, j) + at(k, k)) + 1);
  q[i] = s / 2;
  if (s != 0) s = 0.5f / s;
  w = (at(j, k) - at(k, j)) * s;
  q[j] = (at(i, j) + at(j, i)) * s;
  q[k] = (at(i, k) + at(k, i)) * s;
  x = -q[0];
  y = -q[1];
  z = -q[2];
}

TMatrix TQuaternion::GetMatrix() const {
  TMatrix r;
  float* e = r.m;
  float x2 = 2 * x, y2 = 2 * y, z2 = 2 * z;
  e[0] = 1 - (y * y2 + z * z2);
  e[1] = x * y2 - w * z2;
  e[2] = x * z2 + w * y2;
  e[3] = 0;
  e[4] = x * y2 + w * z2;
  e[5] = 1 - (z * z2 + x * x2);
  e[6] = y * z2 - w * x2;
  e[7] = 0;
  e[8] = x * z2 - w * y2;
  e[9] = y * z2 + w * x2;
  e[10] = 1 - (y * y2 + x * x2);
  e[11] = 0;
  e[12] = e[13] = e[14] = 0;
  e[15] = 1;
  r.IsIdentity = false;
  return r;
}

void TQuaternion::GetAxisAngle(TVector3d& axis, float& angle) const {
  float n2 = x * x + y * y + z * z;
  if (n2 != 0) {
    // Rounding can put w a hair beyond 1; acos would give NaN there.
    angle = 2 * std::acos(std::clamp(w, -1.0f, 1.0f));
    float n = std::sqrt(n2);
    axis = TVector3d(x / n, y / n, z / n);
  } else {
    angle = 0;
    axis = TVector3d(0, 0, 1);
  }
}

TVector3d TQuaternion::GetEulerAngles() const {
  double dx = x, dy = y, dz = z, dw = w;
  const double n2 = dx * dx + dy * dy + dz * dz + dw * dw;
  if (n2 == 0) return TVector3d(0, 0, 0);
  // The rotation matrix of the normalised quaternion.
  const double k = 2 / n2;
  double e[16] = {};
  e[0] = 1 - k * (dy * dy + dz * dz);
  e[1] = k * (dx * dy - dw * dz);
  e[2] = k * (dx * dz + dw * dy);
  e[4] = k * (dx * dy + dw * dz);
  e[5] = 1 - k * (dz * dz + dx * dx);
  e[6] = k * (dy * dz - dw * dx);
  e[8] = k * (dx * dz - dw * dy);
  e[9] = k * (dy * dz + dw * dx);
  e[10] = 1 - k * (dx * dx + dy * dy);
  return EulerAnglesOfRotation(e);
}

TVector3d EulerAnglesOfRotation(const double* e) {
  // cos(yaw) from both the first column and the last row: at a quarter turn both vanish together.
  const double cosYaw = std::sqrt((e[0] * e[0] + e[4] * e[4] + e[9] * e[9] + e[10] * e[10]) / 2);
  // Below this (a few float roundings of a quarter turn, about 0.0006 degrees) the yaw is taken as
  // a quarter turn: whole-degree angles written in float land within it.
  constexpr double kQuarterTurn = 1e-5;
  if (cosYaw < kQuarterTurn) {
    const double yaw = e[8] > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    return TVector3d(static_cast<float>(yaw), static_cast<float>(std::atan2(e[6], e[5])), 0.0f);
  }
  // From the sine and the cosine both: an arcsine alone loses the angle near a quarter turn.
  const double yaw = std::atan2(e[8], cosYaw);
  return TVector3d(static_cast<float>(yaw), static_cast<float>(-std::atan2(e[9], e[10])),
                   static_cast<float>(-std::atan2(e[4], e[0])));
}
