// Trees of inserts: world transforms, copies, sphere-tree registration and the insert record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EngineFakes.h"
#include "support/ReadFailure.h"
#include "support/TestSupport.h"
#include "engine/SphereTree.h"

namespace {

TMatrix Translation(float x, float y, float z) {
  TMatrix m;
  m.Translate(x, y, z);
  return m;
}

void ExpectNear(const TVector3d& a, const TVector3d& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TVector3d WorldOrigin(TInsert& insert) { return insert.GetWorldTransform().GetMatrix().GetTranslation(); }

struct TInsertFixture : ::testing::Test {
  TInsertFixture() {
    auto terrain = std::make_unique<TFakeTerrain>(&World);
    Terrain = terrain.get();
    World.SetTerrain(std::move(terrain));
  }
  // A new insert owned by the terrain's list.
  template <class T = TInsert>
  T* Make(const char* name, TInsert* parent = nullptr, TWorldObject* object = nullptr) {
    auto* insert = new T(&World, object);
    insert->SetName(name);
    insert->SetParent(parent);
    Terrain->Inserts.Add(insert);
    return insert;
  }
  TWorld World;
  TFakeTerrain* Terrain;
};

TEST_F(TInsertFixture, ChildFollowsItsParentLazily) {
  TInsert* parent = Make("P");
  TInsert* child = Make("C", parent);
  child->SetLocalMatrix(Translation(5, 0, -3));
  ExpectNear(child->GetPosition(), TVector3d(5, 0, -3));
  parent->SetLocalMatrix(Translation(10, 0, 0));
  ExpectNear(WorldOrigin(*child), TVector3d(15, 0, -3));
  EXPECT_TRUE(child->IsWorldTransformValid());

  TMatrix turn;
  turn.RotateY(1.5707963f);
  parent->ApplyMatrix(turn);  // applied after the translation: the parent swings about the origin
  EXPECT_FALSE(child->IsWorldTransformValid());
  ExpectNear(WorldOrigin(*parent), TVector3d(0, 0, -10));
  TMatrix expected = child->GetLocalTransform().GetMatrix();
  expected.Multiply(parent->GetWorldTransform().GetMatrix());
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(child->GetWorldTransform().GetMatrix().m[i], expected.m[i], 1e-4);
  ExpectNear(child->GetWorldPosition(), WorldOrigin(*child));
  TVector3d back;
  child->GetWorldTransform().GetInverseMatrix().TransformPoint(WorldOrigin(*child), back);
  ExpectNear(back, TVector3d(0, 0, 0));
}

TEST_F(TInsertFixture, TreeQueries) {
  TInsert* root = Make("R");
  TInsert* a = Make("A", root);
  TInsert* b = Make("B", root);
  TInsert* a1 = Make("A1", a);
  TSimpleList ancestors;
  a1->GetAncestors(ancestors);
  ASSERT_EQ(ancestors.Count(), 2);
  EXPECT_EQ(ancestors[0], root);
  EXPECT_EQ(ancestors[1], a);
  TSimpleList descendants;
  root->GetDescendants(descendants);
  ASSERT_EQ(descendants.Count(), 3);
  EXPECT_EQ(descendants[0], a);
  EXPECT_EQ(descendants[1], a1);
  EXPECT_EQ(descendants[2], b);
  EXPECT_TRUE(a1->IsDescendantOf(root));
  EXPECT_FALSE(a1->IsDescendantOf(a1));
  EXPECT_FALSE(root->IsDescendantOf(a1));
  EXPECT_EQ(root->IndexOfChild(b), 1);
  b->SetParent(a);
  EXPECT_EQ(root->GetChildCount(), 1);
  EXPECT_EQ(a->IndexOfChild(b), 1);
}

TEST_F(TInsertFixture, DeletingAParentLeavesChildrenWhereTheyWere) {
  TInsert* parent = Make("P");
  TInsert* child = Make("C", parent);
  TInsert* grandchild = Make("G", child);
  parent->SetLocalMatrix(Translation(100, 0, 0));
  child->SetLocalMatrix(Translation(0, 5, 0));
  grandchild->SetLocalMatrix(Translation(0, 0, 1));
  ExpectNear(WorldOrigin(*grandchild), TVector3d(100, 5, 1));
  Terrain->Inserts.Remove(parent, true);
  EXPECT_EQ(child->GetParent(), nullptr);
  ExpectNear(WorldOrigin(*child), TVector3d(100, 5, 0));
  ExpectNear(child->GetWorldPosition(), TVector3d(100, 5, 0));
  // Still right after a later change marks everything below stale.
  grandchild->SetLocalMatrix(Translation(0, 0, 2));
  ExpectNear(WorldOrigin(*grandchild), TVector3d(100, 5, 2));
}

TEST_F(TInsertFixture, ClonesStartAsSiblingsAndChildrenAreRenamed) {
  TInsert* group = Make("Group");
  TInsert* item = Make("Item", group);
  Make("Leaf", item);
  std::unique_ptr<TInsert> copy = item->Clone();
  EXPECT_EQ(copy->GetParent(), group);
  EXPECT_EQ(copy->GetName(), "Item");
  TInsert* placed = copy.release();
  Terrain->Inserts.Add(placed);
  item->CloneChildrenTo(placed);
  ASSERT_EQ(placed->GetChildCount(), 1);
  EXPECT_EQ(placed->GetChild(0)->GetName(), "Leaf_1");
  EXPECT_EQ(placed->GetChild(0)->GetParent(), placed);
  Terrain->Inserts.Add(placed->GetChild(0));

  auto* mesh = new TFakeMesh(&World, "M", 2);
  auto* advanced = Make<TAdvancedMeshInsert>("Adv", nullptr, mesh);
  advanced->SetLocalMatrix(Translation(1, 2, 3));
  advanced->ApplyMatrix(Translation(1, 0, 0));
  EXPECT_EQ(advanced->GetChangeCount(), 2);
  std::unique_ptr<TInsert> advancedCopy = advanced->Clone();
  EXPECT_EQ(advancedCopy->GetClassId(), 6);
  EXPECT_EQ(static_cast<TAdvancedMeshInsert*>(advancedCopy.get())->GetChangeCount(), 0);
}

TEST_F(TInsertFixture, BoundingVolumes) {
  TInsert* plain = Make("Plain");
  TBoundingSphere s = plain->GetBoundingSphere();
  EXPECT_EQ(s.Radius, 10);
  EXPECT_EQ(s.RadiusSquared, 100);
  EXPECT_TRUE(s.Valid);

  auto* mesh = new TFakeMesh(&World, "M", 2);
  auto* placed = Make<TAdvancedMeshInsert>("A", nullptr, mesh);
  TMatrix m;
  m.Scale(3, 3, 3);
  m.Translate(10, 0, 0);
  placed->SetLocalMatrix(m);
  s = placed->GetBoundingSphere();
  ExpectNear(s.Centre, TVector3d(10, 0, 0));
  EXPECT_FLOAT_EQ(s.Radius, 6);
  TBoundingBox box = placed->GetWorldBoundingBox();
  ExpectNear(box.Min, TVector3d(4, -6, -6));
  auto* empty = Make<TAdvancedMeshInsert>("E");
  EXPECT_FALSE(empty->GetBoundingSphere().Valid);
}

TEST_F(TInsertFixture, SphereTreeRegistrationReachesBelowEmptyGroups) {
  TSphereTree tree(100, 1000, 500, 10);
  auto* mesh = new TFakeMesh(&World, "M", 1);
  TInsert* top = Make<TAdvancedMeshInsert>("Top", nullptr, mesh);
  TInsert* group = Make("Group", top);  // places nothing
  TInsert* inner = Make<TAdvancedMeshInsert>("Inner", group, mesh);
  inner->SetLocalMatrix(Translation(50, 0, 0));
  top->AddToSphereTree(tree);
  EXPECT_NE(top->GetSphereNode(), nullptr);
  EXPECT_EQ(group->GetSphereNode(), nullptr);
  ASSERT_NE(inner->GetSphereNode(), nullptr);
  TSimpleList found;
  tree.CollectInSphere(TVector3d(50, 0, 0), 2, found);
  ASSERT_EQ(found.Count(), 1);
  EXPECT_EQ(static_cast<TSphereNode*>(found[0])->UserObject, inner);

  top->RemoveFromSphereTree(tree);
  EXPECT_EQ(inner->GetSphereNode(), nullptr);
  found.Clear();
  tree.CollectInSphere(TVector3d(0, 0, 0), 1000, found);
  EXPECT_EQ(found.Count(), 0);
  EXPECT_EQ(tree.GetNodeCount(), 2);  // only the two roots are left

  // An insert deleted while registered takes its sphere with it.
  inner->AddToSphereTree(tree);
  Terrain->Inserts.Remove(inner, true);
  found.Clear();
  tree.CollectInSphere(TVector3d(0, 0, 0), 1000, found);
  EXPECT_EQ(found.Count(), 0);
}

TEST_F(TInsertFixture, RecordRoundTripsByteForByte) {
  auto* mesh = new TFakeMesh(&World, "Rock", 1);
  TInsert* root = Make<TAdvancedMeshInsert>("Root", nullptr, mesh);
  TInsert* a = Make("A", root);
  TInsert* b = Make<TAdvancedMeshInsert>("B", root, mesh);
  Make("A1", a);
  TMatrix m;
  m.RotateX(0.4f);
  m.Translate(1, 2, 3);
  root->SetLocalMatrix(m);
  b->SetLocalMatrix(Translation(-4, 0, 9));
  b->SetCollision(false);
  std::vector<uint8_t> bytes = Record(*root);

  TIMemStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
  std::unique_ptr<TInsert> back = World.CreateInsert(6);
  back->Read(in);
  EXPECT_EQ(in.Remaining(), 0);
  EXPECT_EQ(Record(*back), bytes);
  EXPECT_EQ(back->GetName(), "Root");
  EXPECT_EQ(back->GetObject(), mesh);
  ASSERT_EQ(back->GetChildCount(), 2);
  EXPECT_EQ(back->GetChild(1)->GetClassId(), 6);
  EXPECT_FALSE(back->GetChild(1)->GetCollision());
  EXPECT_EQ(back->GetChild(0)->GetChild(0)->GetName(), "A1");
  ExpectNear(back->GetChild(1)->GetWorldPosition(), b->GetWorldPosition());
  // The loaded tree belongs to nobody's list yet.
  TSimpleList loaded;
  back->GetDescendants(loaded);
  for (int32_t i = loaded.Count() - 1; i >= 0; --i) delete static_cast<TInsert*>(loaded[i]);
}

TEST_F(TInsertFixture, RecordLayoutReadsWithPlainStruct) {
  auto* mesh = new TFakeMesh(&World, "Rock", 1);
  TInsert* root = Make("Root");
  TInsert* child = Make<TAdvancedMeshInsert>("Child", root, mesh);
  root->SetLocalMatrix(Translation(1, 2, 3));
  child->SetLocalMatrix(Translation(-4, 0.5f, 9));
  child->SetCollision(false);
  std::vector<uint8_t> bytes = Record(*root);
  TTempDir dir;
  std::string path = dir.File("insert.bin");
  WriteFileBytes(path, bytes);
  std::string listing = dir.File("insert.txt");
  ASSERT_EQ(RunCommand("python3 " + TestSourceDir() + "/engine/insert_record_check.py " + path + " > " + listing), 0);
  std::vector<unsigned char> text = ReadFileBytes(listing);
  EXPECT_EQ(std::string(text.begin(), text.end()),
            "0 Root - 1 2 3 1 1 2 3\n"
            "1 Child 1:Rock -4 0.5 9 0 -4 0.5 9\n");
}

TEST_F(TInsertFixture, OldAndBadRecords) {
  TInsert* plain = Make("Old");
  plain->SetCollision(false);
  std::vector<uint8_t> bytes = Record(*plain);
  // Version 0: no collision byte at the end.
  bytes[4 + 4 + 2 * 4] = 0;  // the version follows the world-object record (int32 0, name "Old")
  bytes.pop_back();
  TIMemStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
  TInsert old(&World);
  old.Read(in);
  EXPECT_TRUE(old.GetCollision());
  EXPECT_EQ(in.Remaining(), 0);

  // A child whose class nothing builds, or a child that is not an insert, fails the load.
  TInsert* parent = Make("Parent");
  Make("Child", parent);
  std::vector<uint8_t> good = Record(*parent);
  // Find the child's kind and class id: the two int32 after the parent's child count of 1.
  size_t at = good.size() - 1 - Record(*parent->GetChild(0)).size() - 8;
  struct TCase {
    int32_t Kind;
    int32_t ClassId;
  };
  for (const TCase& c : {TCase{0, 12}, TCase{0, 99}, TCase{1, 2}}) {
    std::vector<uint8_t> bad = good;
    std::memcpy(&bad[at], &c.Kind, 4);
    std::memcpy(&bad[at + 4], &c.ClassId, 4);
    TIMemStream badIn(bad.data(), static_cast<int64_t>(bad.size()));
    TInsert target(&World);
    EXPECT_THROW(target.Read(badIn), EStreamFormatError);
    EXPECT_EQ(target.GetChildCount(), 0);
  }

  // Every cut-short prefix of a tree fails cleanly and leaks nothing.
  for (size_t n = 0; n < good.size(); ++n) {
    TIMemStream cut(good.data(), static_cast<int64_t>(n));
    TInsert target(&World);
    EXPECT_TRUE(ReadFails(target, cut)) << n;
    TSimpleList loaded;
    target.GetDescendants(loaded);
    for (int32_t i = loaded.Count() - 1; i >= 0; --i) delete static_cast<TInsert*>(loaded[i]);
  }
}

}  // namespace

namespace {

std::string Order(const TInsertList& list) {
  std::string s;
  for (int32_t i = 0; i < list.Count(); ++i) s += std::string(list.GetInsert(i)->GetName().c_str()) + " ";
  return s;
}

}  // namespace

TEST_F(TInsertFixture, InsertsTakenOutGoBackToTheirPlaceInTheList) {
  TInsertList list;
  TInsert* item[6];
  for (int i = 0; i < 6; ++i) {
    item[i] = new TInsert(&World);
    item[i]->SetName(std::string(1, char('A' + i)).c_str());
    list.Add(item[i]);
  }
  // Out in any order, with reads by position between, and back in any order.
  list.Remove(item[0], false);
  list.Remove(item[3], false);
  EXPECT_EQ(Order(list), "B C E F ");
  EXPECT_EQ(list.IndexOf(item[4]), 2);
  list.Remove(item[5], false);
  list.Add(item[3]);
  list.Add(item[5]);
  list.Add(item[0]);
  EXPECT_EQ(Order(list), "A B C D E F ");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list.IndexOf(item[i]), i);
  // A new insert comes last; one that is already held stays where it is.
  auto* g = new TInsert(&World);
  g->SetName("G");
  list.Add(g);
  list.Add(item[2]);
  EXPECT_EQ(Order(list), "A B C D E F G ");
  // One held by another list moves over and becomes new to this one.
  TInsertList other;
  other.Add(item[1]);
  EXPECT_FALSE(list.Contains(item[1]));
  EXPECT_EQ(Order(list), "A C D E F G ");
  list.Add(item[1]);
  EXPECT_EQ(Order(list), "A C D E F G B ");
  EXPECT_EQ(Order(other), "");
  // Deleting a held insert takes it out of the list first.
  delete item[4];
  EXPECT_EQ(Order(list), "A C D F G B ");
  EXPECT_EQ(list.FindByName("E", nullptr), nullptr);
}

TEST_F(TInsertFixture, TheNameIndexFollowsRenamesAndGivesTheFirstFreeSuffix) {
  TInsertList list;
  auto add = [&](const char* name) {
    auto* insert = new TInsert(&World);
    insert->SetName(name);
    list.Add(insert);
    return insert;
  };
  TInsert* tree = add("Tree");
  TInsert* tree1 = add("Tree_1");
  TInsert* twin = add("Tree");
  EXPECT_EQ(list.FindByName("Tree", nullptr), tree) << "the earliest of a shared name";
  EXPECT_EQ(list.FindByName("Tree", tree), twin);
  EXPECT_EQ(list.UniqueName("Tree", nullptr).str(), "Tree_2");
  EXPECT_EQ(list.UniqueName("Rock", nullptr).str(), "Rock");
  // A name only the insert being named holds counts as free.
  EXPECT_EQ(list.UniqueName("Tree_1", tree1).str(), "Tree_1");
  twin->SetName("Tree_2");
  EXPECT_EQ(list.FindByName("Tree_2", nullptr), twin);
  EXPECT_EQ(list.UniqueName("Tree", nullptr).str(), "Tree_3");
  // A freed suffix is the first free one again, whether renamed away or taken out.
  tree1->SetName("Bush");
  EXPECT_EQ(list.FindByName("Tree_1", nullptr), nullptr);
  EXPECT_EQ(list.FindByName("Bush", nullptr), tree1);
  EXPECT_EQ(list.UniqueName("Tree", nullptr).str(), "Tree_1");
  tree1->SetName("Tree_1");
  list.Remove(twin, true);
  EXPECT_EQ(list.UniqueName("Tree", nullptr).str(), "Tree_2");
  // An insert's own name moves with it out of the list and back.
  list.Remove(tree, false);
  EXPECT_EQ(list.UniqueName("Tree", nullptr).str(), "Tree");
  tree->SetName("Oak");
  list.Add(tree);
  EXPECT_EQ(list.FindByName("Oak", nullptr), tree);
  EXPECT_EQ(list.FindByName("Tree", nullptr), nullptr);
  // The world asks its terrain, which answers from the index: names made unique one by one.
  for (int i = 0; i < 3; ++i) Make("Box");
  std::vector<std::string> names;
  for (int32_t i = 0; i < Terrain->Inserts.Count(); ++i) {
    World.MakeUniqueInsertName(Terrain->Inserts.GetInsert(i));
    names.push_back(Terrain->Inserts.GetInsert(i)->GetName().str());
  }
  // The first two yield to the others that share their name; the last is then alone with it.
  EXPECT_EQ(names, (std::vector<std::string>{"Box_1", "Box_2", "Box"}));
}

// Many inserts may share one name (children are not renamed): each leaves the index by itself, and
// the earliest one still there answers for the name, whatever the order of leaving and returning.
TEST_F(TInsertFixture, InsertsOfOneNameLeaveAndReturnInAnyOrder) {
  constexpr int kPosts = 8;
  const std::vector<std::vector<int>> orders = {
      {0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {3, 0, 7, 1, 6, 2, 5, 4}};
  for (const std::vector<int>& order : orders) {
    TInsertList list;
    std::vector<TInsert*> posts;
    for (int i = 0; i < kPosts; ++i) {
      posts.push_back(new TInsert(&World));
      posts.back()->SetName("Post");
      list.Add(posts.back());
    }
    // The n-th post (from 0) of those still in the list, or none.
    std::vector<bool> in(kPosts, true);
    auto held = [&](int n) -> TInsert* {
      for (int i = 0; i < kPosts; ++i)
        if (in[size_t(i)] && n-- == 0) return posts[size_t(i)];
      return nullptr;
    };
    for (int i : order) {
      list.Remove(posts[size_t(i)], false);
      in[size_t(i)] = false;
      ASSERT_EQ(list.FindByName("Post", nullptr), held(0)) << "after taking out " << i;
    }
    EXPECT_EQ(list.UniqueName("Post", nullptr).str(), "Post");
    for (auto at = order.rbegin(); at != order.rend(); ++at) {
      list.Add(posts[size_t(*at)]);
      in[size_t(*at)] = true;
      ASSERT_EQ(list.FindByName("Post", nullptr), held(0)) << "after putting back " << *at;
      ASSERT_EQ(list.FindByName("Post", held(0)), held(1)) << "after putting back " << *at;
    }
    // Moved whole to an empty list and back, the index goes along.
    TInsertList other;
    list.MoveAllTo(other);
    EXPECT_EQ(list.FindByName("Post", nullptr), nullptr);
    EXPECT_EQ(other.FindByName("Post", nullptr), posts[0]);
    other.Remove(posts[0], true);
    EXPECT_EQ(other.FindByName("Post", nullptr), posts[1]);
    other.MoveAllTo(list);
    EXPECT_EQ(list.FindByName("Post", posts[1]), posts[2]);
  }
}
