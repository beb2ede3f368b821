// Billboards and trees in the editor's world: its factory builds them on the world's material
// list, and a world-objects stream holding both, each placed by an insert, loads and saves back
// unchanged; codes nothing builds still fail the load with the world untouched.
#include <gtest/gtest.h>

#include <string>

#include "ObjectFixtures.h"
#include "engine/Billboard.h"
#include "engine/Material.h"
#include "engine/TreeMesh.h"

namespace {

// A world holding a grown tree and a billboard, each placed by a top-level insert, and the
// materials they name.
void FillTreeAndBillboard(TTestWorld& world) {
  AddMaterial(world.GetMaterials(), "bark", 0.4f);
  AddMaterial(world.GetMaterials(), "leaf", 0.1f);
  SharedParkMiller().SetState(1.0);
  auto* tree = static_cast<TTreeMesh*>(world.CreateObject(MeshTypeTree));
  tree->SetName("Oak");
  tree->BranchMaterialName = "bark";
  tree->LeafMaterialName = "leaf";
  tree->MinBranchSize = 0.3f;
  tree->Variation = 0.4f;
  tree->Rebuild();
  auto* board = static_cast<TBillboard*>(world.CreateObject(MeshTypeBillboard));
  board->SetName("Sign");
  board->AddBox(TVector3d(-1, 0, 0), TVector3d(1, 2, 0.01f));
  board->Width = 2;
  board->Height = 2;
  board->MaterialName = "leaf";
  for (auto [object, name] : {std::pair<TWorldObject*, const char*>{tree, "OakHere"}, {board, "SignHere"}}) {
    auto insert = std::make_unique<TKorMeshInsert>(&world);
    insert->SetName(name);
    insert->SetObject(object);
    world.AddTop(std::move(insert));
  }
}

}  // namespace

TEST(TreeBillboardWorld, FactoryBuildsBothOnTheWorldsMaterials) {
  TTestWorld world;
  auto* tree = dynamic_cast<TTreeMesh*>(world.CreateObject(MeshTypeTree));
  auto* board = dynamic_cast<TBillboard*>(world.CreateObject(MeshTypeBillboard));
  ASSERT_TRUE(tree && board);
  EXPECT_EQ(tree->GetClassId(), ClassIdTreeMesh);
  EXPECT_EQ(board->GetClassId(), ClassIdBillboard);
  EXPECT_EQ(tree->GetMaterialList(), &world.GetMaterials());
  EXPECT_EQ(world.GetMeshCount(), 2);
  EXPECT_EQ(world.IndexOfMesh(tree), 0);
  EXPECT_EQ(world.IndexOfMesh(board), 1);
  for (int32_t none : {0, 8, 9}) EXPECT_EQ(world.CreateObject(none), nullptr) << none;
  // The engine's own world builds them too.
  TWorld engine;
  EXPECT_NE(dynamic_cast<TTreeMesh*>(engine.CreateObject(MeshTypeTree)), nullptr);
  EXPECT_NE(dynamic_cast<TBillboard*>(engine.CreateObject(MeshTypeBillboard)), nullptr);
}

TEST(TreeBillboardWorld, StreamLoadsAndSavesBackUnchanged) {
  TTestWorld source;
  FillTreeAndBillboard(source);
  const std::vector<uint8_t> bytes = SaveBytes(source);
  TTestWorld target;
  std::string message;
  ASSERT_TRUE(LoadBytes(target, bytes, true, &message)) << message;
  EXPECT_EQ(SaveBytes(target), bytes);
  ASSERT_EQ(target.GetMeshCount(), 2);
  auto* tree = dynamic_cast<TTreeMesh*>(target.GetMesh(0));
  auto* board = dynamic_cast<TBillboard*>(target.GetMesh(1));
  ASSERT_TRUE(tree && board);
  // Placed where the inserts say, and naming materials of this world (not the reading one's).
  EXPECT_EQ(target.Terrain().Named("OakHere")->GetObject(), tree);
  EXPECT_EQ(target.Terrain().Named("SignHere")->GetObject(), board);
  EXPECT_EQ(board->GetMaterial(), target.GetMaterials().Find("leaf"));
  EXPECT_TRUE(tree->UsesMaterial(target.GetMaterials().Find("bark")));
  EXPECT_EQ(tree->GetMaterialList(), &target.GetMaterials());
  EXPECT_FALSE(tree->RebuildNeeded);
  // Marking materials in use reaches the named ones and is given back when no other mesh uses them.
  tree->SetMaterialsInUse(true);
  EXPECT_TRUE(target.GetMaterials().Find("bark")->IsInUse());
  board->SetMaterialsInUse(true);
  tree->SetMaterialsInUse(false);
  EXPECT_FALSE(target.GetMaterials().Find("bark")->IsInUse());
  EXPECT_TRUE(target.GetMaterials().Find("leaf")->IsInUse());  // the billboard still uses it
}

TEST(TreeBillboardWorld, CodesNothingBuildsFailWithTheWorldUntouched) {
  TTestWorld source;
  FillTreeAndBillboard(source);
  const std::vector<uint8_t> bytes = SaveBytes(source);
  // The tree's entry starts with the pair "category 1, mesh type 4"; its type byte is changed.
  const std::vector<uint8_t> pair = {1, 0, 0, 0, 4, 0, 0, 0};
  auto at = std::search(bytes.begin(), bytes.end(), pair.begin(), pair.end());
  ASSERT_NE(at, bytes.end());
  const size_t typeAt = static_cast<size_t>(at - bytes.begin()) + 4;
  TTestWorld target;
  FillTreeAndBillboard(target);
  const std::vector<uint8_t> before = SaveBytes(target);
  for (uint8_t code : {0, 8, 9}) {
    std::vector<uint8_t> changed = bytes;
    changed[typeAt] = code;
    for (bool clearFirst : {true, false}) {
      std::string message;
      EXPECT_FALSE(LoadBytes(target, changed, clearFirst, &message)) << int(code);
      EXPECT_FALSE(message.empty());
      EXPECT_EQ(SaveBytes(target), before) << int(code);
    }
  }
  // Every cut-short stream fails the same way.
  for (size_t n = 0; n < bytes.size(); n += 7) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    EXPECT_FALSE(LoadBytes(target, cut, true)) << n;
  }
  EXPECT_EQ(SaveBytes(target), before);
}
