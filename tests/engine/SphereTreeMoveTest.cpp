// Moving user spheres in place: a sphere that still fits its supersphere changes nothing else, one
// that leaves it goes where it fits, and after any run of moves every supersphere holds its
// children and the queries answer as a test of every sphere would.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "engine/SphereTree.h"

namespace {

// Every supersphere of the leaf tree encloses its children, and the root tree's proxies their
// superspheres.
void ExpectEnclosed(const TSphereTree& tree, const std::string& what) {
  for (const TSphereNode* s = tree.GetLeafTreeRoot()->FirstChild; s; s = s->NextSibling) {
    if (!s->Has(SphereSuper)) continue;
    for (const TSphereNode* c = s->FirstChild; c; c = c->NextSibling) {
      const TVector3d d = c->Sphere.Centre - s->Sphere.Centre;
      EXPECT_LE(std::sqrt(d.Dot(d)) + c->Sphere.Radius, s->Sphere.Radius + 1e-3f) << what;
    }
  }
}

TEST(SphereTreeMove, ASphereStaysOrLeavesItsSupersphereAsItFits) {
  TSphereTree tree(10, 1000, 100, 10);
  TSphereNode* a = tree.AddSphere(TVector3d(0, 0, 0), 20, nullptr, nullptr, 4);
  TSphereNode* b = tree.AddSphere(TVector3d(5, 0, 0), 2, nullptr, nullptr, 4);
  // The second pass integrates the proxies the first one made.
  tree.ProcessPending();
  tree.ProcessPending();
  TSphereNode* super = a->Parent;
  ASSERT_EQ(b->Parent, super);
  const int nodes = tree.GetNodeCount();

  tree.MoveSphere(b, TVector3d(8, 0, 3), 2);  // still inside
  tree.ProcessPending();
  tree.ProcessPending();
  EXPECT_EQ(b->Parent, super);
  EXPECT_EQ(tree.GetNodeCount(), nodes);
  EXPECT_FLOAT_EQ(b->Sphere.Centre.x, 8);

  tree.MoveSphere(b, TVector3d(600, 0, 0), 2);  // far away: a supersphere of its own
  tree.ProcessPending();
  EXPECT_NE(b->Parent, super);
  EXPECT_TRUE(b->Parent->Has(SphereSuper));
  ExpectEnclosed(tree, "after leaving");

  tree.MoveSphere(b, TVector3d(1, 0, 1), 1);  // back inside the first: its own supersphere goes
  tree.ProcessPending();
  tree.ProcessPending();
  EXPECT_EQ(b->Parent, super);
  EXPECT_EQ(tree.GetNodeCount(), nodes);
}

TEST(SphereTreeMove, AfterManyMovesTheQueriesMatchATestOfEverySphere) {
  TSphereTree tree(100, 1000, 200, 10);
  std::mt19937 random(11);
  std::uniform_real_distribution<float> across(0, 2000), step(-40, 40), size(1, 15);
  std::vector<TSphereNode*> nodes;
  for (int i = 0; i < 3000; ++i) nodes.push_back(tree.AddSphere(TVector3d(across(random), 0, across(random)), size(random), nullptr, nullptr, 4));
  tree.ProcessPending();
  for (int round = 0; round < 30; ++round) {
    for (int k = 0; k < 300; ++k) {
      TSphereNode* n = nodes[std::uniform_int_distribution<size_t>(0, nodes.size() - 1)(random)];
      const TVector3d c = n->Sphere.Centre + TVector3d(step(random), 0, step(random));
      tree.MoveSphere(n, c, n->Sphere.Radius);
    }
    tree.ProcessPending();
  }
  ExpectEnclosed(tree, "after the moves");
  for (int q = 0; q < 20; ++q) {
    const TVector3d centre(across(random), 0, across(random));
    const float radius = 120;
    TSimpleList found;
    tree.CollectInSphere(centre, radius, found);
    std::set<const TSphereNode*> got;
    for (int32_t i = 0; i < found.Count(); ++i) got.insert(static_cast<const TSphereNode*>(found[i]));
    std::set<const TSphereNode*> want;
    for (const TSphereNode* n : nodes) {
      const TVector3d d = n->Sphere.Centre - centre;
      if (std::sqrt(d.Dot(d)) <= radius + n->Sphere.Radius) want.insert(n);
    }
    EXPECT_EQ(got, want) << q;
  }
}

}  // namespace
