// The world-objects stream with the editor terrain that the main window's world holds: the
// inserts land in its list and sphere tree, come back byte for byte, and answer its questions
// about visibility, terrain fixing and placed meshes through the editor inserts' own fields.
#include <gtest/gtest.h>

#include "ObjectFixtures.h"
#include "engine/KorInsertHooks.h"
#include "engine/KorTerrain.h"

TEST(EditorTerrain, StreamLoadsIntoTheEditorTerrain) {
  TTestWorld source;
  FillEveryKind(source);
  std::vector<uint8_t> bytes = SaveBytes(source);

  TKorvalenWorld world;
  world.SetTerrain(std::make_unique<TKorTerrain>(&world));
  auto* terrain = static_cast<TKorTerrain*>(world.GetTerrain());
  std::string message;
  ASSERT_TRUE(LoadBytes(world, bytes, true, &message)) << message;
  EXPECT_EQ(SaveBytes(world), bytes);
  ASSERT_EQ(terrain->GetInsertCount(), 6);
  EXPECT_TRUE(world.HasObjects());

  auto* post = dynamic_cast<TKorMeshInsert*>(terrain->FindInsert("Post", nullptr));
  auto* inner = dynamic_cast<TKorInsert*>(terrain->FindInsert("Inner", nullptr));
  ASSERT_TRUE(post && inner);
  EXPECT_NE(post->GetSphereNode(), nullptr);
  EXPECT_EQ(KorMeshInsertMesh(post), world.FindObject(1, "Flag", nullptr));
  EXPECT_FALSE(KorInsertIsFixed(inner));  // only mesh inserts follow the terrain
  post->FixToTerrain = true;
  EXPECT_TRUE(KorInsertIsFixed(post));
  EXPECT_TRUE(KorInsertIsShown(post));
  inner->Visible = false;
  EXPECT_FALSE(KorInsertIsShown(post));
  terrain->SetAllInsertsVisible(true);
  EXPECT_TRUE(inner->Visible);
  // The terrain sees the marker as in use while an insert places it.
  EXPECT_TRUE(world.IsObjectInUse(post->GetMeshObject()));

  // An import merges into the same terrain with unique names.
  ASSERT_TRUE(LoadBytes(world, bytes, false, &message)) << message;
  EXPECT_EQ(terrain->GetInsertCount(), 12);
  EXPECT_NE(terrain->FindInsert("Group_1", nullptr), nullptr);
  EXPECT_EQ(world.GetMeshCount(), 10);

  world.DeleteAllObjects();
  EXPECT_EQ(terrain->GetInsertCount(), 0);
  EXPECT_EQ(world.GetMeshCount(), 0);
  EXPECT_FALSE(world.HasObjects());
}
