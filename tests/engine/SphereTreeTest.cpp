// The sphere tree: grouping rules, and every query against brute force after many random
// additions, moves and removals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "EngineFakes.h"
#include "engine/Camera.h"
#include "engine/Frustum.h"
#include "engine/SphereTree.h"

namespace {

int LeafSuperspheres(const TSphereTree& tree) {
  int n = 0;
  for (const TSphereNode* s = tree.GetLeafTreeRoot()->FirstChild; s; s = s->NextSibling) n += s->Has(SphereSuper);
  return n;
}

TEST(SphereTree, OneSphereMakesOneSupersphereAndOneProxy) {
  TSphereTree tree(10, 1000, 500, 10);
  TSphereNode* node = tree.AddSphere(TVector3d(5, 0, 5), 3, nullptr, nullptr, 4);
  EXPECT_TRUE(node->Has(SphereIntegrate));
  tree.ProcessPending();
  ASSERT_NE(node->Parent, nullptr);
  const TSphereNode* super = node->Parent;
  EXPECT_TRUE(super->Has(SphereSuper | SphereLeafTree));
  EXPECT_FLOAT_EQ(super->Sphere.Radius, 13);
  ASSERT_NE(super->Link, nullptr);
  EXPECT_TRUE(super->Link->Has(SphereRootTree));
  EXPECT_EQ(super->Link->Link, super);
  EXPECT_EQ(tree.GetNodeCount(), 5);  // two roots, the sphere, its supersphere, the proxy

  tree.RemoveSphere(node);
  tree.ProcessPending();
  EXPECT_EQ(tree.GetNodeCount(), 2);
  EXPECT_EQ(tree.GetLeafTreeRoot()->ChildCount, 0);
  EXPECT_EQ(tree.GetRootTreeRoot()->ChildCount, 0);
}

TEST(SphereTree, NewSpheresJoinTheNearestFittingSupersphere) {
  TSphereTree tree(10, 1000, 100, 10);
  TSphereNode* first = tree.AddSphere(TVector3d(0, 0, 0), 20, nullptr, nullptr, 4);
  tree.ProcessPending();
  TSphereNode* super = first->Parent;
  ASSERT_FLOAT_EQ(super->Sphere.Radius, 30);

  struct TCase {
    TVector3d Centre;
    float Radius;
    bool SameSuper;
    float SuperRadius;  // afterwards
  };
  const TCase cases[] = {
      {{5, 0, 0}, 2, true, 30},     // inside: joins without growing
      // Just outside: grows by 15 + gravy (55, within the maximum), then the recomputation
      // shrinks it around its three children: centre x 15, radius 20 + 15 + gravy.
      {{40, 0, 0}, 5, true, 45},
      {{500, 0, 0}, 5, false, 45},  // too far: a supersphere of its own
  };
  for (const TCase& c : cases) {
    TSphereNode* node = tree.AddSphere(c.Centre, c.Radius, nullptr, nullptr, 4);
    tree.ProcessPending();
    EXPECT_EQ(node->Parent == super, c.SameSuper) << c.Centre.x;
    EXPECT_FLOAT_EQ(super->Sphere.Radius, c.SuperRadius) << c.Centre.x;
  }
  EXPECT_EQ(LeafSuperspheres(tree), 2);
}

TEST(SphereTree, RayFromInsideASphereFindsIt) {
  TSphereTree tree(10, 1000, 500, 10);
  TSphereNode* node = tree.AddSphere(TVector3d(0, 0, 0), 5, nullptr, nullptr, 4);
  tree.ProcessPending();
  tree.ProcessPending();
  for (TVector3d direction : {TVector3d(1, 0, 0), TVector3d(0, -1, 0)}) {
    TSimpleList found;
    tree.CollectOnRay(TRay(TVector3d(1, 1, 1), direction), found);
    ASSERT_EQ(found.Count(), 1);
    EXPECT_EQ(found[0], node);
  }
  TSimpleList behind;
  tree.CollectOnRay(TRay(TVector3d(20, 0, 0), TVector3d(1, 0, 0)), behind);
  EXPECT_EQ(behind.Count(), 0);
}

TEST(SphereTree, MergeBoundingSphere) {
  TBoundingSphere a(TVector3d(0, 0, 0), 1), b(TVector3d(4, 0, 0), 1);
  MergeBoundingSphere(a, b);
  EXPECT_FLOAT_EQ(a.Centre.x, 2);
  EXPECT_FLOAT_EQ(a.Radius, 3);
  EXPECT_FLOAT_EQ(a.RadiusSquared, 9);
  TBoundingSphere small(TVector3d(1, 0, 0), 1), big(TVector3d(0, 0, 0), 5);
  MergeBoundingSphere(small, big);
  EXPECT_EQ(small.Centre, TVector3d(0, 0, 0));
  EXPECT_EQ(small.Radius, 5);
  TBoundingSphere invalid;
  MergeBoundingSphere(invalid, b);
  EXPECT_EQ(invalid.Centre, b.Centre);
  MergeBoundingSphere(big, TBoundingSphere());
  EXPECT_EQ(big.Radius, 5);
}

// ---- against brute force ----

struct TUser : TSphereTreeUser {
  std::vector<std::pair<TInsert*, int>> Calls;
  void VisibilityCallback(const TFrustum&, TSphereNode* node, int state) override {
    Calls.emplace_back(node->UserObject, state);
  }
};

struct TRandomScene : ::testing::Test {
  TRandomScene() : Tree(1000, 1000, 500, 10), Random(20261212) {
    for (int i = 0; i < 8; ++i) Meshes.push_back(new TFakeMesh(&World, "M", 1.0f + 3.0f * static_cast<float>(i)));
  }
  ~TRandomScene() override {
    for (TInsert* insert : All) delete insert;
  }

  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(Random); }
  void Place(TInsert* insert) {
    TMatrix m;
    float scale = Uniform(0.5f, 2);
    m.Scale(scale, scale, scale);
    m.RotateY(Uniform(0, 6.28f));
    m.Translate(Uniform(-3000, 3000), Uniform(-60, 60), Uniform(-3000, 3000));
    insert->SetLocalMatrix(m);
  }

  std::set<TInsert*> Registered() const {
    std::set<TInsert*> result;
    for (TInsert* insert : All)
      if (insert->GetSphereNode()) result.insert(insert);
    return result;
  }
  static std::set<TInsert*> Users(const TSimpleList& list) {
    std::set<TInsert*> result;
    for (int32_t i = 0; i < list.Count(); ++i) result.insert(static_cast<TSphereNode*>(list[i])->UserObject);
    EXPECT_EQ(result.size(), static_cast<size_t>(list.Count())) << "a sphere was reported twice";
    return result;
  }

  void CheckQueries(int rounds) {
    std::set<TInsert*> registered = Registered();
    for (int round = 0; round < rounds; ++round) {
      // Frustum of a camera somewhere over the scene.
      TCamera camera(nullptr);
      camera.SetViewSize(Uniform(100, 800), Uniform(100, 600));
      camera.SetFarPlane(Uniform(300, 3000));
      camera.SetPosition(TVector3d(Uniform(-3000, 3000), Uniform(0, 300), Uniform(-3000, 3000)));
      camera.SetRotation(TVector3d(Uniform(-3.1f, 3.1f), Uniform(-1.2f, 1.2f), 0));
      TFrustum frustum;
      frustum.SetFromCamera(camera);
      std::set<TInsert*> expected;
      for (TInsert* insert : registered)
        if (frustum.TestSphere(insert->GetSphereNode()->Sphere) != SphereOutside) expected.insert(insert);
      TSimpleList found;
      Tree.CollectInFrustum(frustum, found);
      EXPECT_EQ(Users(found), expected) << "frustum " << round;

      // The visiting walk after a reset calls back for every sphere, the visible ones as such.
      Tree.ResetVisibility();
      TUser user;
      Tree.VisitFrustum(frustum, &user);
      std::set<TInsert*> visible;
      for (auto& call : user.Calls)
        if (call.second != SphereOutside) visible.insert(call.first);
      EXPECT_EQ(user.Calls.size(), registered.size());
      EXPECT_EQ(visible, expected);
      TUser again;
      Tree.VisitFrustum(frustum, &again);
      EXPECT_TRUE(again.Calls.empty());

      // Ray.
      TVector3d origin(Uniform(-3500, 3500), Uniform(-100, 400), Uniform(-3500, 3500));
      TVector3d target(Uniform(-3000, 3000), Uniform(-60, 60), Uniform(-3000, 3000));
      TRay ray(origin, target - origin);
      expected.clear();
      for (TInsert* insert : registered) {
        const TBoundingSphere& s = insert->GetSphereNode()->Sphere;
        if (RayHitsSphereAhead(ray, s.Centre, s.RadiusSquared)) expected.insert(insert);
      }
      found.Clear();
      Tree.CollectOnRay(ray, found);
      EXPECT_EQ(Users(found), expected) << "ray " << round;

      // Sphere, from small to larger than the scene.
      TVector3d centre(Uniform(-3000, 3000), Uniform(-60, 60), Uniform(-3000, 3000));
      float radius = round % 7 == 0 ? 100000.0f : Uniform(1, 800);
      expected.clear();
      for (TInsert* insert : registered) {
        const TBoundingSphere& s = insert->GetSphereNode()->Sphere;
        if ((s.Centre - centre).Length() <= radius + s.Radius) expected.insert(insert);
      }
      found.Clear();
      Tree.CollectInSphere(centre, radius, found);
      EXPECT_EQ(Users(found), expected) << "sphere " << round;

      // Rectangle in x and z.
      float x = Uniform(-3000, 2500), z = Uniform(-3000, 2500);
      TRect2d rect(x, z, x + Uniform(1, 500), z + Uniform(1, 500));
      expected.clear();
      for (TInsert* insert : registered) {
        const TBoundingSphere& s = insert->GetSphereNode()->Sphere;
        if (ClassifySquareInRect(rect, s.Centre, s.Radius) != SphereOutside) expected.insert(insert);
      }
      found.Clear();
      Tree.CollectInRectangle(rect, found);
      EXPECT_EQ(Users(found), expected) << "rectangle " << round;
    }
  }

  TWorld World;
  TSphereTree Tree;
  std::mt19937 Random;
  std::vector<TFakeMesh*> Meshes;
  std::vector<TInsert*> All;
};

TEST_F(TRandomScene, QueriesMatchBruteForceThroughRandomChanges) {
  const int Inserts = 10000;
  for (int i = 0; i < Inserts; ++i) {
    auto* insert = new TAdvancedMeshInsert(&World, Meshes[static_cast<size_t>(i) % Meshes.size()]);
    Place(insert);
    All.push_back(insert);
  }
  std::vector<int> order(Inserts);
  for (int i = 0; i < Inserts; ++i) order[static_cast<size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), Random);
  // Add everything in random order, with moves and removals mixed in.
  for (int step = 0; step < Inserts; ++step) {
    All[static_cast<size_t>(order[static_cast<size_t>(step)])]->AddToSphereTree(Tree);
    TInsert* other = All[static_cast<size_t>(order[static_cast<size_t>(Random() % (step + 1))])];
    switch (Random() % 4) {
      case 0:  // move: out of the tree, new place, back in
        other->RemoveFromSphereTree(Tree);
        Place(other);
        other->AddToSphereTree(Tree);
        break;
      case 1:
        other->RemoveFromSphereTree(Tree);
        break;
      default:
        break;
    }
    if (step % 2500 == 2499) CheckQueries(5);
  }
  EXPECT_GT(Tree.GetPoolCapacity(), 4000);  // the pool grew beyond its first block
  CheckQueries(40);
  // Take every other insert out and check again.
  for (size_t i = 0; i < All.size(); i += 2) All[i]->RemoveFromSphereTree(Tree);
  CheckQueries(20);
  for (TInsert* insert : All) insert->RemoveFromSphereTree(Tree);
  EXPECT_EQ(Tree.GetNodeCount(), 2);
}

}  // namespace
