#include "engine/Plane.h"

#include <cmath>

void TPlane::SetFromPoints(const TVector3d& a, const TVector3d& b, const TVector3d& c) {
  Normal = (b - a).Cross(c - b);
  float length = Normal.Length();
  if (length != 0) Normal = Normal / length;
  D = a.Dot(Normal);
}

void TPlane::SetFromNormalAndPoint(const TVector3d& normal, const TVector3d& point) {
  Normal = normal.Normalised();
  D = point.Dot(Normal);
}

int TPlane::DominantAxis() const {
  float ax = std::fabs(Normal.x), ay = std::fabs(Normal.y), az = std::fabs(Normal.z);
  if (ax > ay && ax > az) return 1;
  if (ay > az) return 2;
  return 4;
}

float TPlane::RayParameter(const TRay& ray, bool& parallel) const {
  float q = -ray.Direction.Dot(Normal);
  if (std::fabs(q) >= 0.0001f) {
    parallel = false;
    return (ray.Origin.Dot(Normal) - D) / q;
  }
  parallel = true;
  return 0.0f;
}

bool TPlane::IntersectRay(const TRay& ray, TVector3d& point) const {
  bool parallel = false;
  float t = RayParameter(ray, parallel);
  if (parallel) return false;
  point = ray.Origin + ray.Direction * t;
  return true;
}

TVector3d ClosestPointOnLine(const TVector3d& a, const TVector3d& b, const TVector3d& p) {
  TVector3d u = (b - a).Normalised();
  return a + u * (p - a).Dot(u);
}
