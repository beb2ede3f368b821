#include "engine/PolygonReference.h"

#include <cmath>

TPolygonReference::TPolygonReference(int32_t pointCount, const TVector3d* points)
    : FPoints(std::make_unique<TVector3d[]>(static_cast<size_t>(pointCount > 0 ? pointCount : 0))),
      FPointCount(pointCount > 0 ? pointCount : 0) {
  TVector3d sum(0, 0, 0);
  FBounds.SetEmpty();
  for (int32_t i = 0; i < FPointCount; ++i) {
    FPoints[i] = points[i];
    sum += points[i];
    FBounds.Extend(points[i]);
  }
  FCentroid = sum * (FPointCount > 0 ? 1.0f / static_cast<float>(FPointCount) : 1.0f);
  if (FPointCount >= 3)
    FPlane.SetFromPoints(FPoints[0], FPoints[1], FPoints[2]);
  else
    FPlane.Set(TVector3d(0, 0, 0), 0);
}

bool PointInPolygon(const TVector3d* points, int32_t count, const TVector3d& point, int droppedAxis) {
  auto uv = [droppedAxis](const TVector3d& p, float& u, float& v) {
    if (droppedAxis == 1) {
      u = p.y;
      v = p.z;
    } else if (droppedAxis == 2) {
      u = p.x;
      v = p.z;
    } else {
      u = p.x;
      v = p.y;
    }
  };
  float pu, pv;
  uv(point, pu, pv);
  bool inside = false;
  for (int32_t i = 0, j = count - 1; i < count; j = i++) {
    float ui, vi, uj, vj;
    uv(points[i], ui, vi);
    uv(points[j], uj, vj);
    if ((vi <= pv && pv < vj) || (vj <= pv && pv < vi)) {
      float crossing = ui + (uj - ui) * (pv - vi) / (vj - vi);
      if (crossing > pu) inside = !inside;
    }
  }
  return inside;
}

bool TPolygonReference::IntersectsBox(const TBoundingBox& box) const {
  if (FPointCount == 0) return false;
  TVector3d centre = box.Centre();
  TVector3d scale(box.SizeX() != 0 ? 1.0f / box.SizeX() : 0.0f, box.SizeY() != 0 ? 1.0f / box.SizeY() : 0.0f,
                  box.SizeZ() != 0 ? 1.0f / box.SizeZ() : 0.0f);
  // Corners in the box's unit space, where the box is the cube -0.5 .. 0.5.
  constexpr int32_t LocalCorners = 16;
  TVector3d local[LocalCorners];
  std::unique_ptr<TVector3d[]> heap;
  TVector3d* p = local;
  if (FPointCount > LocalCorners) {
    heap = std::make_unique<TVector3d[]>(static_cast<size_t>(FPointCount));
    p = heap.get();
  }
  for (int32_t i = 0; i < FPointCount; ++i) {
    TVector3d d = FPoints[i] - centre;
    p[i] = TVector3d(d.x * scale.x, d.y * scale.y, d.z * scale.z);
  }

  // 1. Any edge that touches the cube.
  for (int32_t i = 0; i < FPointCount; ++i) {
    const TVector3d& start = p[i];
    const TVector3d& end = p[(i + 1) % FPointCount];
    float dir[3] = {end.x - start.x, end.y - start.y, end.z - start.z};
    float s0[3] = {start.x, start.y, start.z};
    float s1[3] = {end.x, end.y, end.z};
    float sign[3];
    bool touches = true;
    for (int a = 0; a < 3 && touches; ++a) {
      sign[a] = dir[a] >= 0 ? 1.0f : -1.0f;
      if (s0[a] * sign[a] > 0.5f || s1[a] * sign[a] < -0.5f) touches = false;
    }
    for (int a = 0; a < 3 && touches; ++a) {
      int j = (a + 1) % 3, k = (a + 2) % 3;
      float cross = dir[k] * s0[j] - dir[j] * s0[k];
      float half = (dir[k] * sign[j] + dir[j] * sign[k]) / 2;
      if (half * half < cross * cross) touches = false;
    }
    if (touches) return true;
  }
  if (FPointCount < 3) return false;

  // 2. The plane of the polygon in unit space.
  TPlane plane;
  plane.SetFromPoints(p[0], p[1], p[2]);
  const TVector3d& n = plane.Normal;
  if (n.x == 0 && n.y == 0 && n.z == 0) return false;

  // 3. Where the plane meets the cube diagonal that points along the normal's signs.
  TVector3d s(n.x >= 0 ? 1.0f : -1.0f, n.y >= 0 ? 1.0f : -1.0f, n.z >= 0 ? 1.0f : -1.0f);
  float t = n.Dot(p[0]) / n.Dot(s);
  if ((t + 0.5f) * (t - 0.5f) > 0) return false;

  // 4. Whether that point lies inside the polygon.
  return PointInPolygon(p, FPointCount, s * t, plane.DominantAxis());
}

bool TPolygonReference::IntersectRay(const TRay& ray, float& distance) const {
  bool parallel = false;
  float t = FPlane.RayParameter(ray, parallel);
  if (parallel || t <= 0) return false;
  TVector3d hit = ray.Origin + ray.Direction * t;
  if (!PointInPolygon(FPoints.get(), FPointCount, hit, FPlane.DominantAxis())) return false;
  distance = t;
  return true;
}

TPolygonList::~TPolygonList() {
  for (int32_t i = 0; i < Count(); ++i) delete Get(i);
  TSimpleList::Clear();
}

void TPolygonList::Delete(int32_t index) {
  TPolygonReference* polygon = Get(index);
  RemoveAt(index);
  delete polygon;
}
