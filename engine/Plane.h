#pragma once
// A plane n . p = d with the ray and point operations of picking and the object handle.
#include "foundation/geometry/Ray.h"
#include "foundation/geometry/Vector.h"

class TPlane {
public:
  TPlane() = default;
  TPlane(const TVector3d& normal, float d) : Normal(normal), D(d) {}

  // Normal (b - a) x (c - b), normalised when not zero; collinear points leave a zero normal.
  void SetFromPoints(const TVector3d& a, const TVector3d& b, const TVector3d& c);
  void SetFromNormalAndPoint(const TVector3d& normal, const TVector3d& point);
  void Set(const TVector3d& normal, float d) {
    Normal = normal;
    D = d;
  }
  // 1 for x, 2 for y, 4 for z: the axis the normal leans along most.
  int DominantAxis() const;
  // The ray parameter of the crossing; `parallel` when |direction . normal| is below 0.0001.
  float RayParameter(const TRay& ray, bool& parallel) const;
  // False only for a parallel ray; a crossing behind the origin still counts.
  bool IntersectRay(const TRay& ray, TVector3d& point) const;
  float SignedDistance(const TVector3d& p) const { return Normal.Dot(p) - D; }
  TVector3d ProjectPoint(const TVector3d& p) const { return p - Normal * SignedDistance(p); }

  TVector3d Normal{0, 1, 0};
  float D = 0;
};

// The point of the line through a and b nearest to p.
TVector3d ClosestPointOnLine(const TVector3d& a, const TVector3d& b, const TVector3d& p);
