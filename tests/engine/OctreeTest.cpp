// Polygon references and the octree: cell tests, insertion, ray traversal, and ray picks on a
// large random mesh against brute force.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/Octree.h"
#include "engine/PolygonReference.h"

namespace {

using TTree = TOctree<TPolygonReference>;
using TNode = TOctreeNode<TPolygonReference>;

std::unique_ptr<TPolygonReference> Triangle(TVector3d a, TVector3d b, TVector3d c) {
  TVector3d p[3] = {a, b, c};
  return std::make_unique<TPolygonReference>(3, p);
}

TBoundingBox Cube(float lo, float hi) { return TBoundingBox(TVector3d(lo, lo, lo), TVector3d(hi, hi, hi)); }

TEST(PolygonReference, TouchesBoxes) {
  TBoundingBox cell = Cube(0, 10);
  struct TCase {
    TVector3d A, B, C;
    bool Touches;
  };
  const TCase cases[] = {
      {{2, 2, 2}, {3, 2, 2}, {2, 3, 2}, true},          // wholly inside: no edge leaves the cell
      {{-5, 5, -5}, {15, 5, -5}, {5, 5, 25}, true},     // a big triangle slicing through the cell
      {{-50, 5, -50}, {150, 5, -50}, {5, 5, 250}, true},  // covers the cell: found by the diagonal
      {{20, 20, 20}, {21, 20, 20}, {20, 21, 20}, false},  // far outside
      {{-5, 11, -5}, {15, 11, -5}, {5, 11, 25}, false},   // parallel plane just above
      {{12, -5, 0}, {12, 15, 0}, {12, 5, 30}, false},     // beside the cell
  };
  for (const TCase& c : cases) EXPECT_EQ(Triangle(c.A, c.B, c.C)->IntersectsBox(cell), c.Touches) << c.A.x;
  TVector3d two[2] = {{1, 1, 1}, {2, 2, 2}};
  TPolygonReference segment(2, two);  // degenerate: no plane, never a hit
  float t = 0;
  EXPECT_FALSE(segment.IntersectRay(TRay(TVector3d(1.5f, 1.5f, 0), TVector3d(0, 0, 1)), t));
  EXPECT_EQ(segment.GetCentroid(), TVector3d(1.5f, 1.5f, 1.5f));
}

TEST(PolygonReference, RayHits) {
  auto tri = Triangle({0, 0, 5}, {10, 0, 5}, {0, 10, 5});
  struct TCase {
    TVector3d Origin, Direction;
    bool Hit;
    float Distance;
  };
  const TCase cases[] = {
      {{1, 1, 0}, {0, 0, 1}, true, 5},
      {{1, 1, 10}, {0, 0, -1}, true, 5},
      {{1, 1, 10}, {0, 0, 1}, false, 0},  // the polygon lies behind the origin
      {{1, 1, 5}, {1, 0, 0}, false, 0},   // parallel to its plane
      {{9, 9, 0}, {0, 0, 1}, false, 0},   // misses the triangle
  };
  for (const TCase& c : cases) {
    float t = -1;
    EXPECT_EQ(tri->IntersectRay(TRay(c.Origin, c.Direction), t), c.Hit);
    if (c.Hit) {
      EXPECT_FLOAT_EQ(t, c.Distance);
    }
  }
}

TEST(Octree, SplitsAtTheSplitCountUntilTheMaximumDepth) {
  TTree tree(Cube(0, 8), 1, 1);
  auto a = Triangle({1, 1, 1}, {1.5f, 1, 1}, {1, 1.5f, 1});
  auto b = Triangle({6, 6, 6}, {6.5f, 6, 6}, {6, 6.5f, 6});
  auto c = Triangle({1.2f, 1, 1}, {1.6f, 1, 1}, {1.2f, 1.5f, 1});
  auto far = Triangle({50, 50, 50}, {51, 50, 50}, {50, 51, 50});
  tree.Insert(a.get());
  EXPECT_FALSE(tree.GetRoot()->Subdivided);
  tree.Insert(b.get());  // the second polygon splits the root
  ASSERT_TRUE(tree.GetRoot()->Subdivided);
  EXPECT_EQ(TTree::GetPolygonCount(tree.GetRoot()->Children[0].get()), 1);
  EXPECT_EQ(TTree::GetPolygonCount(tree.GetRoot()->Children[7].get()), 1);
  tree.Insert(c.get());  // at the maximum depth a leaf keeps any number
  EXPECT_EQ(TTree::GetPolygonCount(tree.GetRoot()->Children[0].get()), 2);
  EXPECT_FALSE(tree.GetRoot()->Children[0]->Subdivided);
  tree.Insert(far.get());
  EXPECT_EQ(tree.GetRoot()->PolygonCount, 3);
}

// A tree split down to 4 x 4 x 4 leaves over the cube 0..8.
struct TGrid : ::testing::Test {
  TGrid() : Tree(Cube(0, 8), 2, 1) {
    for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 4; ++y)
        for (int z = 0; z < 4; ++z) {
          TVector3d o(2.0f * x + 0.5f, 2.0f * y + 0.5f, 2.0f * z + 0.5f);
          Polygons.push_back(Triangle(o, o + TVector3d(0.5f, 0, 0), o + TVector3d(0, 0.5f, 0)));
          Tree.Insert(Polygons.back().get());
        }
  }
  std::vector<TBoundingBox> Trace(TVector3d origin, TVector3d direction) {
    TSimpleList list;
    Tree.TraceRay(list, TRay(origin, direction));
    std::vector<TBoundingBox> boxes;
    for (int32_t i = 0; i < list.Count(); ++i) boxes.push_back(static_cast<TNode*>(list[i])->Box);
    return boxes;
  }
  TTree Tree;
  std::vector<std::unique_ptr<TPolygonReference>> Polygons;
};

TEST_F(TGrid, RayAlongXVisitsLeavesInOrder) {
  auto boxes = Trace(TVector3d(-5, 3, 3), TVector3d(1, 0, 0));
  ASSERT_EQ(boxes.size(), 4u);
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].Min.x, 2.0f * i);
    EXPECT_EQ(boxes[i].Min.y, 2);
    EXPECT_EQ(boxes[i].Min.z, 2);
  }
  auto back = Trace(TVector3d(13, 3, 3), TVector3d(-1, 0, 0));
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0].Min.x, 6);
  EXPECT_EQ(back[3].Min.x, 0);
}

TEST_F(TGrid, RaysThatMissOrStartInside) {
  EXPECT_TRUE(Trace(TVector3d(-5, 3, 3), TVector3d(-1, 0, 0)).empty());  // points away
  EXPECT_TRUE(Trace(TVector3d(-5, 30, 3), TVector3d(1, 0, 0)).empty());  // parallel, outside
  auto inside = Trace(TVector3d(5, 5, 5), TVector3d(0.3f, -1, 0.2f));
  ASSERT_FALSE(inside.empty());
  EXPECT_EQ(inside[0].Min, TVector3d(4, 4, 4));  // the leaf holding the origin comes first
  // A diagonal ray passes leaves in order of distance.
  TVector3d origin(-1, -2, -3), direction = TVector3d(1, 1.1f, 1.2f).Normalised();
  auto diagonal = Trace(origin, direction);
  ASSERT_GE(diagonal.size(), 4u);
  float last = -1;
  for (const TBoundingBox& box : diagonal) {
    // Entry parameter of the box along the ray.
    float entry = std::max({(box.Min.x - origin.x) / direction.x, (box.Min.y - origin.y) / direction.y,
                            (box.Min.z - origin.z) / direction.z});
    EXPECT_GE(entry, last);
    last = entry;
  }
}

// The nearest hit through the octree: leaves in order, stopping once the best hit lies in the
// leaf just searched.
bool OctreePick(const TTree& tree, const TRay& ray, float& best) {
  TSimpleList leaves;
  tree.TraceRay(leaves, ray);
  bool found = false;
  for (int32_t i = 0; i < leaves.Count(); ++i) {
    auto* leaf = static_cast<TNode*>(leaves[i]);
    for (int32_t p = 0; p < TTree::GetPolygonCount(leaf); ++p) {
      float t;
      if (TTree::GetPolygon(leaf, p)->IntersectRay(ray, t) && (!found || t < best)) {
        best = t;
        found = true;
      }
    }
    if (found) {
      TVector3d hit = ray.Origin + ray.Direction * best;
      const float e = 1e-3f;
      if (hit.x >= leaf->Box.Min.x - e && hit.x <= leaf->Box.Max.x + e && hit.y >= leaf->Box.Min.y - e &&
          hit.y <= leaf->Box.Max.y + e && hit.z >= leaf->Box.Min.z - e && hit.z <= leaf->Box.Max.z + e)
        return true;
    }
  }
  return found;
}

TEST(OctreePicking, NearestHitMatchesBruteForceOnALargeRandomMesh) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(-1000, 1000), size(-15, 15);
  TPolygonList polygons;
  TBoundingBox bounds;
  bounds.SetEmpty();
  for (int i = 0; i < 100000; ++i) {
    TVector3d a(place(random), place(random) * 0.2f, place(random));
    TVector3d p[3] = {a, a + TVector3d(size(random), size(random), size(random)),
                      a + TVector3d(size(random), size(random), size(random))};
    polygons.Add(new TPolygonReference(3, p));
    for (const TVector3d& v : p) bounds.Extend(v);
  }
  TTree tree(bounds, 5, 20);
  for (int32_t i = 0; i < polygons.Count(); ++i) tree.Insert(polygons.Get(i));

  int hits = 0;
  for (int r = 0; r < 300; ++r) {
    TVector3d origin(place(random) * 1.3f, 300 + place(random) * 0.3f, place(random) * 1.3f);
    TVector3d target(place(random), place(random) * 0.2f, place(random));
    TRay ray(origin, target - origin);
    float expected = 0;
    bool expectedFound = false;
    for (int32_t i = 0; i < polygons.Count(); ++i) {
      float t;
      if (polygons.Get(i)->IntersectRay(ray, t) && (!expectedFound || t < expected)) {
        expected = t;
        expectedFound = true;
      }
    }
    float best = 0;
    bool found = OctreePick(tree, ray, best);
    ASSERT_EQ(found, expectedFound) << r;
    if (found) {
      EXPECT_EQ(best, expected) << r;
      ++hits;
    }
  }
  EXPECT_GT(hits, 50);
}

}  // namespace
