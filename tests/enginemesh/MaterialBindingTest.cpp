// Group material names resolved against the mesh's material lists, and the in-use marks.
#include <gtest/gtest.h>

#include "MeshFixtures.h"
#include "engine/Material.h"
#include "engine/World.h"

namespace {

TMaterial* AddMaterial(TMaterialList& list, const char* name) {
  auto* material = new TMaterial(&list);
  material->SetName(name);
  list.Add(material);  // the list owns it
  return material;
}

TEST(MeshMaterials, NamesResolveAndMarksFollowOtherMeshes) {
  TMaterialList list;
  TMaterial* stone = AddMaterial(list, "stone");
  TMaterial* grain = AddMaterial(list, "grain");
  TWorld world;
  TMesh mesh(&world);
  TPrimitiveGroup* group = AddPlainSubMesh(mesh)->Groups.GetGroup(0);
  mesh.SetMaterialList(&list);
  mesh.BindMaterials();
  EXPECT_EQ(group->GetMaterial(), stone);
  EXPECT_EQ(group->GetDetailMaterial(), nullptr);  // no detail list
  EXPECT_TRUE(mesh.UsesMaterial(stone));
  EXPECT_FALSE(mesh.UsesMaterial(grain));  // a detail name does not count

  // Setting the same list again keeps the binding; a refresh drops it.
  mesh.SetMaterialList(&list);
  EXPECT_TRUE(mesh.GetMaterialsBound());
  mesh.SetDetailMaterialList(&list);
  EXPECT_FALSE(mesh.GetMaterialsBound());
  mesh.BindMaterials();
  EXPECT_EQ(group->GetDetailMaterial(), grain);
  mesh.UnbindMaterials();
  EXPECT_EQ(group->GetMaterial(), nullptr);
  EXPECT_EQ(group->GetDetailMaterial(), nullptr);

  // In-use marks: cleared only when no other marked mesh of the world uses the material.
  TMesh other(&world);
  AddPlainSubMesh(other);
  other.SetMaterialList(&list);
  mesh.SetMaterialsInUse(true);
  other.SetMaterialsInUse(true);
  EXPECT_TRUE(stone->IsInUse());
  mesh.SetMaterialsInUse(false);
  EXPECT_TRUE(stone->IsInUse());
  other.SetMaterialsInUse(false);
  EXPECT_FALSE(stone->IsInUse());
  EXPECT_FALSE(grain->IsInUse());
}

}  // namespace
