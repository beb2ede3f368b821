#pragma once
// The bounding volume that inserts and meshes report and the sphere tree stores.
#include "foundation/geometry/Ray.h"
#include "foundation/geometry/Vector.h"

struct TBoundingSphere {
  TBoundingSphere() = default;
  TBoundingSphere(const TVector3d& centre, float radius)
      : Centre(centre), Radius(radius), RadiusSquared(radius * radius), Valid(radius > 0) {}
  void Set(const TVector3d& centre, float radius) { *this = TBoundingSphere(centre, radius); }

  TVector3d Centre;
  float Radius = 0;
  float RadiusSquared = 0;
  bool Valid = false;
};

// Grows `a` to enclose `b`.
void MergeBoundingSphere(TBoundingSphere& a, const TBoundingSphere& b);

// Where the ray meets the sphere of the given centre and squared radius. From an origin inside
// the sphere this is the point where the ray leaves it going forward. False when the ray misses.
bool RaySphereHit(const TRay& ray, const TVector3d& centre, float radiusSquared, TVector3d& hit);
// A hit that lies ahead of the ray's origin (not behind it).
bool RayHitsSphereAhead(const TRay& ray, const TVector3d& centre, float radiusSquared);
