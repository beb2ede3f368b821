#pragma once
// Octree over polygon references for ray picking. A polygon sits in every leaf whose cell it
// touches; a ray asks for the leaf cells it passes through, nearest first, by the parametric
// traversal (with mirroring of negative directions) so the caller can stop at the first hit it
// accepts. The octree points to the polygons; their collector owns them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "foundation/SimpleList.h"
#include "foundation/geometry/BoundingBox.h"
#include "foundation/geometry/Ray.h"
#include "foundation/geometry/Vector.h"

template <class T>
class TOctree;

template <class T>
class TOctreeNode {
public:
  TOctreeNode(TOctreeNode* parent, const TOctree<T>* octree, int32_t depth, int32_t index, const TBoundingBox& box)
      : Parent(parent), Octree(octree), Depth(depth), Index(index), Box(box) {}

  // Child i covers the upper half in x when bit 4 is set, in y for bit 2, in z for bit 1.
  TBoundingBox ChildBox(int32_t i) const {
    TVector3d c = Box.Centre();
    TVector3d lo((i & 4) ? c.x : Box.Min.x, (i & 2) ? c.y : Box.Min.y, (i & 1) ? c.z : Box.Min.z);
    TVector3d hi((i & 4) ? Box.Max.x : c.x, (i & 2) ? Box.Max.y : c.y, (i & 1) ? Box.Max.z : c.z);
    return TBoundingBox(lo, hi);
  }

  void Insert(T* polygon) {
    if (!polygon->IntersectsBox(Box)) return;
    if (!Subdivided && PolygonCount >= Octree->GetSplitCount() && Depth < Octree->GetMaximumDepth()) Subdivide();
    if (Subdivided) {
      for (auto& child : Children) child->Insert(polygon);
    } else {
      if (!Polygons) Polygons = std::make_unique<TSimpleList>();
      Polygons->Add(polygon);
    }
    ++PolygonCount;
  }

  TOctreeNode* Parent;
  const TOctree<T>* Octree;
  int32_t Depth;
  int32_t Index;
  TBoundingBox Box;
  int32_t PolygonCount = 0;
  std::array<std::unique_ptr<TOctreeNode>, 8> Children;
  std::unique_ptr<TSimpleList> Polygons;
  bool Subdivided = false;

private:
  void Subdivide() {
    for (int32_t i = 0; i < 8; ++i)
      Children[i] = std::make_unique<TOctreeNode>(this, Octree, Depth + 1, i, ChildBox(i));
    Subdivided = true;
    if (Polygons) {
      for (int32_t p = 0; p < Polygons->Count(); ++p)
        for (auto& child : Children) child->Insert(static_cast<T*>((*Polygons)[p]));
      Polygons->Clear();
    }
  }
};

// State of one traversal: the mirrored ray and the axes it runs parallel to.
template <class T>
struct TRayTraceInfo {
  TVector3d Origin;
  TVector3d Direction;
  const TOctree<T>* Octree = nullptr;
  uint8_t Mirror = 0;
  bool Parallel[3] = {false, false, false};
};

template <class T>
class TOctree {
public:
  // The root cell is the cube around the bounds' centre whose side is their largest size.
  TOctree(const TBoundingBox& bounds, int32_t maximumDepth = 6, int32_t splitCount = 1)
      : FMaximumDepth(maximumDepth), FSplitCount(splitCount) {
    TVector3d c = bounds.Centre();
    float side = std::max({bounds.SizeX(), bounds.SizeY(), bounds.SizeZ()});
    if (!(side > 0)) side = 1;  // a single point still gets a cell
    TVector3d half(side / 2, side / 2, side / 2);
    FRoot = std::make_unique<TOctreeNode<T>>(nullptr, this, 0, -1, TBoundingBox(c - half, c + half));
  }

  void Insert(T* polygon) { FRoot->Insert(polygon); }
  const TBoundingBox& GetRootBox() const { return FRoot->Box; }
  const TOctreeNode<T>* GetRoot() const { return FRoot.get(); }
  int32_t GetMaximumDepth() const { return FMaximumDepth; }
  int32_t GetSplitCount() const { return FSplitCount; }

  // Appends the leaves (TOctreeNode<T>*) that the ray passes through, in the order it meets them.
  void TraceRay(TSimpleList& list, const TRay& ray) const {
    TRayTraceInfo<T> info;
    info.Octree = this;
    info.Origin = ray.Origin;
    info.Direction = ray.Direction;
    const TBoundingBox& box = FRoot->Box;
    TVector3d c = box.Centre();
    float* o[3] = {&info.Origin.x, &info.Origin.y, &info.Origin.z};
    float* d[3] = {&info.Direction.x, &info.Direction.y, &info.Direction.z};
    const float centre[3] = {c.x, c.y, c.z};
    const float lo[3] = {box.Min.x, box.Min.y, box.Min.z};
    const float hi[3] = {box.Max.x, box.Max.y, box.Max.z};
    // An axis the ray runs parallel to is not mirrored, so that its cells and the origin stay
    // in one space.
    for (int a = 0; a < 3; ++a) {
      if (*d[a] < 0 && std::fabs(*d[a]) >= 1e-8f) {
        *o[a] = 2 * centre[a] - *o[a];
        *d[a] = -*d[a];
        info.Mirror |= static_cast<uint8_t>(4 >> a);
      }
    }
    float t0[3], t1[3];
    for (int a = 0; a < 3; ++a) {
      if (std::fabs(*d[a]) < 1e-8f) {
        info.Parallel[a] = true;
        t0[a] = -1e30f;
        t1[a] = 1e30f;
        if (!(*o[a] > lo[a] && *o[a] < hi[a])) return;
      } else {
        t0[a] = (lo[a] - *o[a]) / *d[a];
        t1[a] = (hi[a] - *o[a]) / *d[a];
      }
    }
    if (std::max({t0[0], t0[1], t0[2]}) < std::min({t1[0], t1[1], t1[2]}))
      Walk(info, FRoot.get(), t0[0], t0[1], t0[2], t1[0], t1[1], t1[2], list);
  }

  static int32_t GetPolygonCount(const TOctreeNode<T>* node) { return node->Polygons ? node->Polygons->Count() : 0; }
  static T* GetPolygon(const TOctreeNode<T>* node, int32_t index) { return static_cast<T*>((*node->Polygons)[index]); }

private:
  static int32_t Exit(float a, int32_t p, float b, int32_t q, float c, int32_t r) {
    if (a < b) return a < c ? p : r;
    return b < c ? q : r;
  }

  static void Walk(const TRayTraceInfo<T>& info, const TOctreeNode<T>* node, float tx0, float ty0, float tz0,
                   float tx1, float ty1, float tz1, TSimpleList& list) {
    if (tx1 < 0 || ty1 < 0 || tz1 < 0) return;
    if (!node->Subdivided) {
      list.Add(const_cast<TOctreeNode<T>*>(node));
      return;
    }
    TVector3d c = node->Box.Centre();
    auto middle = [&info](int axis, float t0, float t1, float centre, float origin) {
      if (info.Parallel[axis]) return centre > origin ? 1e30f : -1e30f;
      return (t0 + t1) / 2;
    };
    float txm = middle(0, tx0, tx1, c.x, info.Origin.x);
    float tym = middle(1, ty0, ty1, c.y, info.Origin.y);
    float tzm = middle(2, tz0, tz1, c.z, info.Origin.z);
    int32_t state = 0;
    if (tx0 > ty0 && tx0 > tz0) {
      if (tym < tx0) state |= 2;
      if (tzm < tx0) state |= 1;
    } else if (ty0 > tz0) {
      if (txm < ty0) state |= 4;
      if (tzm < ty0) state |= 1;
    } else {
      if (txm < tz0) state |= 4;
      if (tym < tz0) state |= 2;
    }
    while (state < 8) {
      const TOctreeNode<T>* child = node->Children[state ^ info.Mirror].get();
      float ax0 = (state & 4) ? txm : tx0, ax1 = (state & 4) ? tx1 : txm;
      float ay0 = (state & 2) ? tym : ty0, ay1 = (state & 2) ? ty1 : tym;
      float az0 = (state & 1) ? tzm : tz0, az1 = (state & 1) ? tz1 : tzm;
      Walk(info, child, ax0, ay0, az0, ax1, ay1, az1, list);
      switch (state) {
        case 0: state = Exit(txm, 4, tym, 2, tzm, 1); break;
        case 1: state = Exit(txm, 5, tym, 3, tz1, 8); break;
        case 2: state = Exit(txm, 6, ty1, 8, tzm, 3); break;
        case 3: state = Exit(txm, 7, ty1, 8, tz1, 8); break;
        case 4: state = Exit(tx1, 8, tym, 6, tzm, 5); break;
        case 5: state = Exit(tx1, 8, tym, 7, tz1, 8); break;
        case 6: state = Exit(tx1, 8, ty1, 8, tzm, 7); break;
        default: state = 8; break;
      }
    }
  }

  int32_t FMaximumDepth;
  int32_t FSplitCount;
  std::unique_ptr<TOctreeNode<T>> FRoot;
};
