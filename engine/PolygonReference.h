#pragma once
// Copies of a mesh's polygons for ray picking, with the polygon-cube test that decides which
// octree cells a polygon touches and the ray-polygon test.
#include <cstdint>
#include <memory>

#include "engine/Plane.h"
#include "foundation/SimpleList.h"
#include "foundation/geometry/BoundingBox.h"
#include "foundation/geometry/Ray.h"
#include "foundation/geometry/Vector.h"

class TInsert;

class TPolygonReference {
public:
  // Copies the corners. A polygon of fewer than three corners has no plane (a zero normal), so
  // it never reports a hit.
  TPolygonReference(int32_t pointCount, const TVector3d* points);
  TPolygonReference(const TPolygonReference&) = delete;
  TPolygonReference& operator=(const TPolygonReference&) = delete;

  // Whether the polygon touches the axis-aligned box.
  bool IntersectsBox(const TBoundingBox& box) const;
  // The ray parameter of the hit in front of the origin; false for a parallel ray, a polygon at
  // or behind the origin, or a miss.
  bool IntersectRay(const TRay& ray, float& distance) const;

  int32_t GetPointCount() const { return FPointCount; }
  const TVector3d& GetPoint(int32_t index) const { return FPoints[index]; }
  const TBoundingBox& GetBounds() const { return FBounds; }
  const TPlane& GetPlane() const { return FPlane; }
  const TVector3d& GetCentroid() const { return FCentroid; }

  TInsert* Owner = nullptr;
  int32_t Tag = 0;

private:
  std::unique_ptr<TVector3d[]> FPoints;
  int32_t FPointCount;
  TBoundingBox FBounds;
  TPlane FPlane;
  TVector3d FCentroid;
};

// Whether the point lies inside the polygon by the crossings rule, in the coordinate plane that
// drops the axis (1 x, 2 y, 4 z).
bool PointInPolygon(const TVector3d* points, int32_t count, const TVector3d& point, int droppedAxis);

// Owning list of polygon references.
class TPolygonList : public TSimpleList {
public:
  TPolygonList() = default;
  ~TPolygonList() override;
  void Add(TPolygonReference* polygon) { TSimpleList::Add(polygon); }
  TPolygonReference* Get(int32_t index) const { return static_cast<TPolygonReference*>((*this)[index]); }
  // Removes the entry and deletes the reference.
  void Delete(int32_t index);
};
