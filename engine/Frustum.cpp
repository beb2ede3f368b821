#include "engine/Frustum.h"

#include <cmath>

#include "engine/Camera.h"

namespace {

TPlane Normalised(float a, float b, float c, float d) {
  float length = std::sqrt(a * a + b * b + c * c);
  if (length != 0) {
    a /= length;
    b /= length;
    c /= length;
    d /= length;
  }
  return TPlane(TVector3d(a, b, c), d);
}

// The plane through three points, positive on the side its normal (B - A) x (C - B) points to.
TPlane PlaneThrough(const TVector3d& a, const TVector3d& b, const TVector3d& c) {
  TVector3d normal = (b - a).Cross(c - b).Normalised();
  return TPlane(normal, -a.Dot(normal));
}

float Value(const TPlane& plane, const TVector3d& p) { return plane.Normal.Dot(p) + plane.D; }

}  // namespace

void TFrustum::SetFromCamera(TCamera& camera) {
  const float* v = camera.GetViewMatrix().GetMatrix().m;
  const float* p = camera.GetProjectionMatrix().m;
  float c[16];
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) {
      float sum = 0;
      for (int i = 0; i < 4; ++i) sum += v[4 * r + i] * p[4 * i + k];
      c[4 * r + k] = sum;
    }
  auto col = [&c](int j, int row) { return c[4 * row + j]; };
  auto plane = [&](int j, float sign) {
    return Normalised(col(3, 0) + sign * col(j, 0), col(3, 1) + sign * col(j, 1), col(3, 2) + sign * col(j, 2),
                      col(3, 3) + sign * col(j, 3));
  };
  FPlanes[Right] = plane(0, -1);
  FPlanes[Left] = plane(0, 1);
  FPlanes[Bottom] = plane(1, 1);
  FPlanes[Top] = plane(1, -1);
  FPlanes[Far] = plane(2, -1);
  FPlanes[Near] = plane(2, 1);
  FValid = true;
}

void TFrustum::SetFromCorners(const TVector3d& eye, const TVector3d& c1, const TVector3d& c2, const TVector3d& c3,
                              const TVector3d& c4, float farFactor) {
  if (c1 == c3) {
    FValid = false;
    return;
  }
  FPlanes[3] = PlaneThrough(eye, c3, c2);
  FPlanes[0] = PlaneThrough(eye, c4, c3);
  FPlanes[2] = PlaneThrough(eye, c1, c4);
  FPlanes[1] = PlaneThrough(eye, c2, c1);
  FPlanes[5] = PlaneThrough(c1, c3, c2);
  TVector3d farPoint = eye + (c1 - eye) * farFactor;
  FPlanes[4] = TPlane(-FPlanes[5].Normal, FPlanes[5].Normal.Dot(farPoint));
  FValid = true;
}

bool TFrustum::IsBoxVisible(const TBoundingBox& box) const {
  const TVector3d& lo = box.Min;
  const TVector3d& hi = box.Max;
  for (const TPlane& plane : FPlanes) {
    bool anyInside = false;
    for (int corner = 0; corner < 8 && !anyInside; ++corner) {
      TVector3d p((corner & 4) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 1) ? hi.z : lo.z);
      anyInside = Value(plane, p) > 0;
    }
    if (!anyInside) return false;
  }
  return true;
}

int TFrustum::TestSphere(const TVector3d& centre, float radius) const {
  int result = 0;
  for (const TPlane& plane : FPlanes) {
    float s = Value(plane, centre);
    if (s <= -radius) return 2;
    if (s < radius) result = 1;
  }
  return result;
}

int TFrustum::TestSphere(const TBoundingSphere& sphere) const { return TestSphere(sphere.Centre, sphere.Radius); }
