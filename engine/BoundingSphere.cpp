#include "engine/BoundingSphere.h"

#include <cmath>

void MergeBoundingSphere(TBoundingSphere& a, const TBoundingSphere& b) {
  if (!b.Valid) return;
  if (!a.Valid) {
    a = b;
    return;
  }
  TVector3d delta = a.Centre - b.Centre;
  float dist = delta.Length();
  if (std::fabs(a.Radius - b.Radius) >= dist) {
    if (a.Radius < b.Radius) {
      a.Centre = b.Centre;
      a.Radius = b.Radius;
    }
  } else {
    TVector3d u = delta / dist;
    TVector3d far1 = a.Centre + u * a.Radius;
    TVector3d far2 = b.Centre - u * b.Radius;
    a.Centre = (far1 + far2) * 0.5f;
    a.Radius = (dist + a.Radius + b.Radius) / 2;
  }
  a.RadiusSquared = a.Radius * a.Radius;
}

bool RaySphereHit(const TRay& ray, const TVector3d& centre, float radiusSquared, TVector3d& hit) {
  TVector3d v = centre - ray.Origin;
  TVector3d d = ray.Direction;
  float v2 = v.Dot(v);
  if (v2 < radiusSquared) d = -d;
  float f = v.Dot(d);
  float g = radiusSquared - (v2 - f * f);
  if (g <= 0) return false;
  hit = ray.Origin + d * (f - std::sqrt(g));
  return true;
}

bool RayHitsSphereAhead(const TRay& ray, const TVector3d& centre, float radiusSquared) {
  TVector3d hit;
  if (!RaySphereHit(ray, centre, radiusSquared, hit)) return false;
  return (hit - ray.Origin).Dot(ray.Direction) >= 0;
}
