#include "ObjectFixtures.h"

#include "engine/AnimatedMesh.h"
#include "engine/Material.h"

bool TTestTerrain::IsMeshUsed(const TWorldObject* mesh) const {
  for (int32_t i = 0; i < Inserts.Count(); ++i)
    if (Inserts.GetInsert(i)->GetObject() == mesh) return true;
  return false;
}

void TTestTerrain::ReplaceMesh(const TWorldObject* oldMesh, TWorldObject* newMesh) {
  for (int32_t i = 0; i < Inserts.Count(); ++i)
    if (Inserts.GetInsert(i)->GetObject() == oldMesh) Inserts.GetInsert(i)->SetObject(newMesh);
}

TInsert* TTestTerrain::FindInsert(const TSimpleString& name, const TInsert* except) const {
  for (int32_t i = 0; i < Inserts.Count(); ++i) {
    TInsert* insert = Inserts.GetInsert(i);
    if (insert != except && insert->GetName() == name) return insert;
  }
  return nullptr;
}

void TTestTerrain::RemoveAllInserts() {
  while (Inserts.Count() > 0) Inserts.Remove(Inserts.GetInsert(Inserts.Count() - 1), true);
}

void TTestTerrain::GetInserts(TSimpleList& list) const {
  for (int32_t i = 0; i < Inserts.Count(); ++i)
    if (!Inserts.GetInsert(i)->GetParent()) list.Add(Inserts.GetInsert(i));
}

void TTestTerrain::AddInserts(const TSimpleList& list) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    auto* insert = static_cast<TInsert*>(list[i]);
    Inserts.Add(insert);
    TSimpleList below;
    insert->GetDescendants(below);
    for (int32_t j = 0; j < below.Count(); ++j) Inserts.Add(static_cast<TInsert*>(below[j]));
  }
}

TTestWorld::TTestWorld() { SetTerrain(std::make_unique<TTestTerrain>(this)); }

std::vector<uint8_t> SaveBytes(TKorvalenWorld& world) {
  TSimpleByteArray buffer;
  TOMemStream out(buffer);
  world.SaveObjects(out);
  return Bytes(buffer);
}

bool LoadBytes(TKorvalenWorld& world, const std::vector<uint8_t>& bytes, bool clearFirst, std::string* message) {
  TIMemStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
  try {
    world.LoadObjects(in, clearFirst);
    return true;
  } catch (const EStreamError& e) {
    if (message) *message = e.what();
    return false;
  }
}

TMaterial* AddMaterial(TMaterialList& list, const char* name, float red) {
  auto* material = new TMaterial(&list);
  material->SetName(TSimpleString(name));
  material->GetProperties().Front.SetDiffuse(red, 0.5f, 0.25f, 1);
  list.Add(material);
  return material;
}

void FillEveryKind(TTestWorld& world) {
  AddMaterial(world.GetMaterials(), "Stone", 0.5f);
  AddMaterial(world.GetMaterials(), "Bark", 0.75f);
  AddMaterial(world.GetSecondMaterials(), "Grain", 0.1f);

  TWorldObject* plain = world.CreateObject(MeshTypeMesh);
  plain->SetName("Plain");
  static_cast<TMesh*>(plain)->AddBox(TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  TWorldObject* animated = world.CreateObject(MeshTypeAnimated);
  animated->SetName("Walker");
  static_cast<TMesh*>(animated)->AddCone(TVector3d(0, 0, 0), 6, 1, 2);

  auto* rock = static_cast<TKorMesh*>(world.CreateObject(MeshTypeKorMesh));
  rock->SetName("Rock");
  rock->AddSphere(TVector3d(0, 1, 0), 6, 6, 1);
  rock->SetMaterialList(&world.GetMaterials());
  rock->Editor.MarkerName = "Flag";
  rock->Editor.Info.FileName = "meshes\\rock.x";
  rock->Editor.Info.TemplateName = "Boulders";
  rock->Editor.Info.TextLabel = "big rock";

  auto* flag = static_cast<TKorMarker*>(world.CreateObject(MeshTypeKorMarker));
  flag->SetName("Flag");
  flag->SetShape(MarkerSphere, 4);
  flag->SetColour({1, 0, 0, 0.5f});
  flag->Info.TextLabel = "spawn";

  auto* deer = static_cast<TKorAnimatedMesh*>(world.CreateObject(MeshTypeKorAnimatedMesh));
  deer->SetName("Deer");
  deer->AddCylinder(TVector3d(0, 0, 0), 5, 0.5f, 1.5f);
  deer->Editor.Info.FileName = "meshes\\deer.md2";

  auto engineInsert = std::make_unique<TInsert>(&world, plain);
  engineInsert->SetName("Engine");
  TMatrix m;
  m.Translate(10, 0, 5);
  engineInsert->SetLocalMatrix(m);
  world.AddTop(std::move(engineInsert));

  auto advanced = std::make_unique<TAdvancedMeshInsert>(&world, animated);
  advanced->SetName("Advanced");
  world.AddTop(std::move(advanced));

  auto group = std::make_unique<TKorInsert>(&world);
  group->SetName("Group");
  group->UserData.Add(std::make_unique<TUserString>("owner", "north"));
  group->TextLabel = "camp";
  auto inner = std::make_unique<TKorInsert>(&world);
  inner->SetName("Inner");
  inner->SetParent(group.get());
  inner->FixToTerrain = true;
  inner->TerrainOffset = 1.5f;
  auto post = std::make_unique<TKorMeshInsert>(&world, flag);
  post->SetName("Post");
  post->SetParent(inner.get());
  TMatrix pm;
  pm.Scale(2, 2, 2);
  pm.Translate(3, 1, -2);
  post->SetLocalMatrix(pm);
  post->UserData.Add(std::make_unique<TUserString>("kind", "spawn"));
  post->UserData.Add(std::make_unique<TUserString>("", "unnamed"));
  post->TextLabel = "Start here";
  post->CastsShadows = false;
  inner.release();
  post.release();
  world.AddTop(std::move(group));

  auto rockInsert = std::make_unique<TKorMeshInsert>(&world, rock);
  rockInsert->SetName("RockInsert");
  rockInsert->TerrainOffset = 0.25f;
  world.AddTop(std::move(rockInsert));
}
