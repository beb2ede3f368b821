// Builders, triangle counts and expansions, bounds and ray picks of meshes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "MeshFixtures.h"

namespace {

int32_t IndexCount(const TSubMesh& sm, int32_t group) {
  return static_cast<TIndexGroup*>(sm.Groups.GetGroup(group))->Indices.Count();
}

TEST(MeshBuilders, BoxCylinderConeAndSphereCounts) {
  TMesh mesh(nullptr);
  mesh.AddBox(TVector3d(-1, -1, -1), TVector3d(1, 1, 1));
  TSubMesh& box = *mesh.GetSubMeshes().GetSubMesh(0);
  EXPECT_EQ(box.Kind, SubMeshIndexed);
  EXPECT_EQ(box.Vertices.Count(), 8);
  ASSERT_EQ(box.Normals.Count(), 6);
  EXPECT_EQ(box.Normals[0], TVector3d(0, 1, 0));
  EXPECT_EQ(box.TexCoords.Count(), 4);
  ASSERT_EQ(box.Groups.Count(), 1);
  EXPECT_EQ(IndexCount(box, 0), 36);
  EXPECT_EQ(box.Groups.GetGroup(0)->GetGroupType(), GroupTypeMultiIndex);
  // Every face normal points away from the centre.
  auto* g = static_cast<TMultiIndexGroup*>(box.Groups.GetGroup(0));
  for (int32_t i = 0; i < 36; ++i) {
    TVector3d p = box.Vertices[g->Indices[i]], n = box.Normals[g->NormalIndices[i]];
    EXPECT_GT(p.x * n.x + p.y * n.y + p.z * n.z, 0) << i;
  }

  mesh.AddCylinder(TVector3d(0, 0, 0), 300, 1, 2);
  TSubMesh& cyl = *mesh.GetSubMeshes().GetSubMesh(1);
  EXPECT_EQ(cyl.Vertices.Count(), 512);
  EXPECT_EQ(cyl.Normals.Count(), 257);
  ASSERT_EQ(cyl.Groups.Count(), 3);
  EXPECT_EQ(IndexCount(cyl, 0), 765);
  EXPECT_EQ(IndexCount(cyl, 1), 765);
  EXPECT_EQ(IndexCount(cyl, 2), 1530);

  mesh.AddCylinder(TVector3d(0, 0, 0), 8, 0, 2);
  mesh.AddCylinder(TVector3d(0, 0, 0), 8, 1, -1);
  mesh.AddCone(TVector3d(0, 0, 0), 0, 1, 1);
  EXPECT_EQ(mesh.GetSubMeshes().Count(), 2);

  mesh.AddCone(TVector3d(0, 5, 0), 8, 1, 2);
  TSubMesh& cone = *mesh.GetSubMeshes().GetSubMesh(2);
  EXPECT_EQ(cone.Vertices[0].y, 5.0f);
  EXPECT_EQ(cone.Vertices[1].y, 7.0f);
  EXPECT_EQ(cone.Vertices.Count(), 17);
  EXPECT_EQ(cone.Normals[0], TVector3d(0, -1, 0));
  EXPECT_EQ(cone.GetTriangleCount(), 16);

  mesh.AddSphere(TVector3d(0, 0, 0), 4, 2, 1);
  TSubMesh& sphere = *mesh.GetSubMeshes().GetSubMesh(3);
  EXPECT_EQ(sphere.GetTriangleCount(), 16);
  int32_t equator = 0;
  for (int32_t i = 0; i < sphere.Vertices.Count(); ++i)
    if (std::fabs(sphere.Vertices[i].y) < 1e-6f) ++equator;
  EXPECT_EQ(equator, 4);  // each stored once, used by both rings
  for (int32_t i = 0; i < sphere.Vertices.Count(); ++i)
    EXPECT_NEAR(sphere.Normals[i].Length(), 1.0f, 1e-5f);

  mesh.AddSphere(TVector3d(0, 0, 0), 0, 3, 1);
  EXPECT_EQ(mesh.GetSubMeshes().GetSubMesh(4)->Vertices.Count(), 0);
  EXPECT_EQ(mesh.GetSubMeshes().GetSubMesh(4)->GetTriangleCount(), 0);
}

TEST(SubMeshGeometry, TriangleCountsAndPolygons) {
  TMesh mesh(nullptr);
  TSubMesh* list = mesh.GetSubMeshes().CreateSubMesh(SubMeshTypePlain);
  for (int i = 0; i < 7; ++i) list->Vertices.Add(TVector3d(float(i), float(i * i % 3), float(i % 2)));
  EXPECT_EQ(list->GetTriangleCount(), 2);
  EXPECT_EQ(list->GetTriangles(nullptr, nullptr)->Count(), 0);
  TPolygonList polygons;
  list->CollectPolygons(polygons, TMatrix());
  EXPECT_EQ(polygons.Count(), 2);

  TSubMesh strip(nullptr);
  strip.Kind = SubMeshTriangleStrip;
  strip.Vertices.Add(TVector3d(0, 0, 0));
  strip.Vertices.Add(TVector3d(1, 0, 0));
  EXPECT_EQ(strip.GetTriangleCount(), 0);

  TSubMesh groups(nullptr);
  groups.Kind = SubMeshIndexed;
  for (int n : {6, 7, 9}) {
    auto* g = static_cast<TIndexGroup*>(groups.Groups.CreateGroup(GroupTypeIndex));
    for (int i = 0; i < n; ++i) g->AddIndex(0);
  }
  EXPECT_EQ(groups.GetTriangleCount(), 7);
}

TEST(SubMeshGeometry, FanAndStripExpandAndCollectInTheirOrders) {
  TSubMesh sm(nullptr);
  sm.Kind = SubMeshIndexed;
  for (int i = 0; i < 5; ++i) sm.Vertices.Add(TVector3d(float(i), float(i % 2), 0));
  auto* fan = static_cast<TIndexGroup*>(sm.Groups.CreateGroup(GroupTypeIndex));
  fan->Kind = GroupTriangleFan;
  for (int i = 0; i < 5; ++i) fan->AddIndex(i);
  TVertexArray expanded;
  fan->ExpandTriangles(&expanded, nullptr, nullptr);
  TPolygonList collected;
  fan->CollectPolygons(collected, TMatrix());
  const int fanOrder[3][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
  ASSERT_EQ(expanded.Count(), 9);
  ASSERT_EQ(collected.Count(), 3);
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(expanded[3 * t + k], sm.Vertices[fanOrder[t][k]]);
      EXPECT_EQ(collected.Get(t)->GetPoint(k), sm.Vertices[fanOrder[t][k]]);
    }

  fan->Kind = GroupTriangleStrip;
  TVertexArray strip;
  TVertexArray normals;  // the sub-mesh has none: zero vectors keep the outputs aligned
  fan->ExpandTriangles(&strip, nullptr, &normals);
  TPolygonList picked;
  fan->CollectPolygons(picked, TMatrix());
  const int expandOrder[3][3] = {{0, 1, 2}, {3, 2, 1}, {2, 3, 4}};
  const int pickOrder[3][3] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}};
  ASSERT_EQ(strip.Count(), 9);
  EXPECT_EQ(normals.Count(), 9);
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(strip[3 * t + k], sm.Vertices[expandOrder[t][k]]);
      EXPECT_EQ(picked.Get(t)->GetPoint(k), sm.Vertices[pickOrder[t][k]]);
    }

  // A list of 7 indices counts and collects 2 triangles.
  fan->Kind = GroupTriangleList;
  fan->AddIndex(0);
  fan->AddIndex(1);
  EXPECT_EQ(fan->GetPrimitiveCount(), 2);
  TPolygonList two;
  fan->CollectPolygons(two, TMatrix());
  EXPECT_EQ(two.Count(), 2);
}

TEST(MeshBounds, SphereBoxAndDisabledSubMeshes) {
  TMesh empty(nullptr);
  TBoundingSphere none = empty.GetBoundingSphere();
  EXPECT_EQ(none.Radius, 0.0f);
  EXPECT_FALSE(none.Valid);

  TMesh mesh(nullptr);
  mesh.AddBox(TVector3d(0, 0, 0), TVector3d(1, 1, 1));
  mesh.AddBox(TVector3d(4, 0, 0), TVector3d(5, 1, 1));
  mesh.GetSubMeshes().GetSubMesh(1)->Enabled = false;
  TBoundingBox box;
  mesh.GetBoundingBox(box);
  EXPECT_EQ(box.Max.x, 5.0f);
  TBoundingSphere sphere = mesh.GetBoundingSphere();
  EXPECT_TRUE(sphere.Valid);
  EXPECT_GE(sphere.Radius, 2.5f);
  // The disabled box gives no polygons for picking.
  TPolygonList polygons;
  mesh.CollectPolygons(polygons, TMatrix());
  EXPECT_EQ(polygons.Count(), 12);
  EXPECT_TRUE(mesh.GetSubMeshes().GetSubMesh(0)->ContainsPoint(TVector3d(1, 1, 1)));
  EXPECT_FALSE(mesh.GetSubMeshes().GetSubMesh(0)->ContainsPoint(TVector3d(1.01f, 1, 1)));
}

TEST(MeshPicking, RayMeetsTheNearestFaceAndFollowsScaling) {
  TMesh mesh(nullptr);
  mesh.AddSphere(TVector3d(0, 0, 0), 9, 9, 1);
  float distance = 0;
  ASSERT_TRUE(mesh.PickRay(TRay(TVector3d(0, 0, 10), TVector3d(0, 0, -1)), distance));
  EXPECT_NEAR(distance, 9.0f, 0.1f);
  EXPECT_FALSE(mesh.PickRay(TRay(TVector3d(3, 0, 10), TVector3d(0, 0, -1)), distance));
  EXPECT_FALSE(mesh.PickRay(TRay(TVector3d(0, 0, 10), TVector3d(0, 0, 1)), distance));
  TOctree<TPolygonReference>* octree = mesh.GetOctree();
  EXPECT_EQ(mesh.GetOctree(), octree);  // built once

  // After scaling the picks see the new surface, not the triangles collected before.
  mesh.Scale(2);
  ASSERT_TRUE(mesh.PickRay(TRay(TVector3d(0, 0, 10), TVector3d(0, 0, -1)), distance));
  EXPECT_NEAR(distance, 8.0f, 0.2f);
  EXPECT_TRUE(mesh.PickRay(TRay(TVector3d(1.5f, 0, 10), TVector3d(0, 0, -1)), distance));
}

}  // namespace

// Each triangle's unit face normal, (b - a) x (c - a), is added at its three corners in the order
// each kind of group walks its indices; reversing a list's winding turns every normal round.
TEST(SubMeshGeometry, NormalsAccumulatePerTriangleAndReversedWindingTurnsThem) {
  const TVector3d points[5] = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {2, 1, 2}, {1, 3, 0}};
  auto faceNormal = [&](int a, int b, int c) {
    const TVector3d u = points[b] - points[a], v = points[c] - points[a];
    TVector3d n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return length > 0 ? TVector3d(n.x / length, n.y / length, n.z / length) : n;
  };
  struct TCase {
    uint8_t Kind;
    std::vector<int> Indices;
    std::vector<std::array<int, 3>> Triangles;  // as the kind walks them
  } cases[] = {
      {GroupTriangleList, {0, 1, 2, 2, 1, 3, 4}, {{0, 1, 2}, {2, 1, 3}}},  // a trailing index is no triangle
      {GroupTriangleStrip, {0, 1, 2, 3, 4}, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}}},
      {GroupTriangleFan, {0, 1, 2, 3, 4}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Kind));
    TSubMesh sm(nullptr);
    sm.Kind = SubMeshIndexed;
    for (const TVector3d& p : points) {
      sm.Vertices.Add(p);
      sm.Normals.Add(TVector3d(0, 0, 0));
    }
    auto* group = static_cast<TIndexGroup*>(sm.Groups.CreateGroup(GroupTypeIndex));
    group->Kind = c.Kind;
    for (int i : c.Indices) group->AddIndex(i);
    group->AccumulateNormals();
    std::vector<TVector3d> want(5, TVector3d(0, 0, 0));
    for (const auto& t : c.Triangles)
      for (int corner : t) want[size_t(corner)] = want[size_t(corner)] + faceNormal(t[0], t[1], t[2]);
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(sm.Normals[i].x, want[size_t(i)].x, 1e-5f) << i;
      EXPECT_NEAR(sm.Normals[i].y, want[size_t(i)].y, 1e-5f) << i;
      EXPECT_NEAR(sm.Normals[i].z, want[size_t(i)].z, 1e-5f) << i;
    }
    if (c.Kind != GroupTriangleList) continue;
    group->Indices.Clear();
    for (int i : {0, 1, 2, 2, 1, 3}) group->AddIndex(i);
    group->ReverseWinding();
    EXPECT_EQ(std::vector<int>(group->Indices.Data(), group->Indices.Data() + 6), (std::vector<int>{3, 1, 2, 2, 1, 0}));
    for (int i = 0; i < 5; ++i) sm.Normals[i] = TVector3d(0, 0, 0);
    group->AccumulateNormals();
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(sm.Normals[i].x, -want[size_t(i)].x, 1e-5f) << i;
      EXPECT_NEAR(sm.Normals[i].y, -want[size_t(i)].y, 1e-5f) << i;
      EXPECT_NEAR(sm.Normals[i].z, -want[size_t(i)].z, 1e-5f) << i;
    }
  }
}
