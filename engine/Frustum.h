#pragma once
// Six planes a x + b y + c z + d, positive on the inner side (a TPlane's normal holds a, b, c
// and its D holds d, the negated distance), taken from a camera or built
// through a screen rectangle; answers box and sphere visibility for culling and selection.
#include <array>

#include "engine/BoundingSphere.h"
#include "engine/Plane.h"
#include "foundation/geometry/BoundingBox.h"
#include "foundation/geometry/Vector.h"

class TCamera;

class TFrustum {
public:
  enum TPlaneIndex { Right = 0, Left = 1, Bottom = 2, Top = 3, Far = 4, Near = 5 };

  void SetFromCamera(TCamera& camera);
  // Through the eye and four world points under a rectangle's corners; the far plane passes
  // through eye + farFactor (c1 - eye). Stays invalid when c1 equals c3.
  void SetFromCorners(const TVector3d& eye, const TVector3d& c1, const TVector3d& c2, const TVector3d& c3,
                      const TVector3d& c4, float farFactor);
  // False when some plane has all eight corners at 0 or below.
  bool IsBoxVisible(const TBoundingBox& box) const;
  // 0 inside, 1 intersecting, 2 outside.
  int TestSphere(const TBoundingSphere& sphere) const;
  int TestSphere(const TVector3d& centre, float radius) const;

  bool IsValid() const { return FValid; }
  const TPlane& GetPlane(int index) const { return FPlanes[index]; }
  void SetPlane(int index, const TPlane& plane) { FPlanes[index] = plane; }
  void SetValid(bool valid) { FValid = valid; }

private:
  std::array<TPlane, 6> FPlanes;
  bool FValid = false;
};
