// The editor's inserts and objects: defaults, the tree flags, bounds, clones that keep their
// data, records of older and newer versions, and the marker shapes.
#include <gtest/gtest.h>

#include "ObjectFixtures.h"
#include "objects/ObjectInfo.h"
#include "objects/UserDataTemplate.h"

namespace {

void ExpectVector(const TVector3d& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}

}  // namespace

TEST(KorInsert, DefaultsAndTreeFlags) {
  TTestWorld world;
  auto group = std::make_unique<TKorInsert>(&world);
  EXPECT_FALSE(group->Selected);
  EXPECT_TRUE(group->Visible);
  EXPECT_EQ(group->UserData.Count(), 0);
  EXPECT_FALSE(group->FixToTerrain);
  EXPECT_EQ(group->TerrainOffset, 0);
  EXPECT_TRUE(group->CastsShadows);
  EXPECT_TRUE(group->TextLabel.IsEmpty());
  EXPECT_EQ(group->GetMeshObject(), nullptr);

  auto child = std::make_unique<TKorInsert>(&world);
  child->SetParent(group.get());
  auto grandchild = std::make_unique<TKorMeshInsert>(&world);
  grandchild->SetParent(child.get());
  EXPECT_TRUE(grandchild->IsShown());
  group->Visible = false;
  EXPECT_FALSE(grandchild->IsShown());  // visible itself, hidden by an ancestor
  EXPECT_FALSE(grandchild->IsSelectedInTree());
  group->Selected = true;
  EXPECT_TRUE(grandchild->IsSelectedInTree());
  EXPECT_FALSE(static_cast<TKorInsert*>(grandchild.get())->Selected);

  // A mesh insert without an object has no bounds.
  EXPECT_FALSE(grandchild->GetBoundingSphere().Valid);
  TBoundingBox box = grandchild->GetBoundingBox();
  ExpectVector(box.Min, 0, 0, 0);
  ExpectVector(box.Max, 0, 0, 0);
  grandchild.release();
  child.release();
  world.AddTop(std::move(group));
}

TEST(KorInsert, MeshInsertBoundsFollowItsWorldMatrix) {
  TTestWorld world;
  auto* marker = static_cast<TKorMarker*>(world.CreateObject(MeshTypeKorMarker));
  TKorMeshInsert insert(&world, marker);
  TMatrix m;
  m.Scale(3, 3, 3);
  m.Translate(10, 0, 0);
  insert.SetLocalMatrix(m);
  TBoundingSphere local = marker->GetBoundingSphere();
  TBoundingSphere sphere = insert.GetBoundingSphere();
  ASSERT_TRUE(sphere.Valid);
  EXPECT_NEAR(sphere.Radius, local.Radius * 3, 1e-4f);
  ExpectVector(sphere.Centre, 10 + local.Centre.x * 3, local.Centre.y * 3, local.Centre.z * 3);
  ExpectVector(insert.GetBoundingBox().Max, 0.5f, 1, 0.5f);
}

TEST(KorInsert, ClonesKeepDataAndChildrenKeepTheirs) {
  TTestWorld world;
  auto* marker = static_cast<TKorMarker*>(world.CreateObject(MeshTypeKorMarker));
  auto group = std::make_unique<TKorInsert>(&world);
  group->SetName("Camp");
  group->Selected = true;
  group->Visible = false;
  group->TerrainOffset = 2.5f;
  group->FixToTerrain = true;
  group->CastsShadows = false;
  group->TextLabel = "base";
  for (const char* key : {"a", "b", "c"}) group->UserData.Add(std::make_unique<TUserString>(key, "v"));
  auto child = std::make_unique<TKorMeshInsert>(&world, marker);
  child->SetName("Tent");
  child->TerrainOffset = 0.75f;
  child->UserData.Add(std::make_unique<TUserString>("beds", "4"));
  TMatrix m;
  m.Translate(1, 2, 3);
  child->SetLocalMatrix(m);
  child->SetParent(group.get());
  TKorMeshInsert* childRaw = child.release();
  TKorInsert* original = world.AddTop(std::move(group));

  std::unique_ptr<TInsert> copyBase = original->Clone();
  auto* copy = dynamic_cast<TKorInsert*>(copyBase.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetClassId(), ClassIdKorInsert);
  EXPECT_FALSE(copy->Selected);
  EXPECT_TRUE(copy->Visible);
  EXPECT_TRUE(copy->UserData.Equals(original->UserData));
  EXPECT_FLOAT_EQ(copy->TerrainOffset, 2.5f);
  EXPECT_TRUE(copy->FixToTerrain);
  EXPECT_FALSE(copy->CastsShadows);
  EXPECT_EQ(copy->TextLabel, "base");
  EXPECT_EQ(copy->GetChildCount(), 0);

  original->CloneChildrenTo(copy);
  ASSERT_EQ(copy->GetChildCount(), 1);
  auto* childCopy = dynamic_cast<TKorMeshInsert*>(copy->GetChild(0));
  ASSERT_NE(childCopy, nullptr);
  EXPECT_TRUE(childCopy->UserData.Equals(childRaw->UserData));
  EXPECT_FLOAT_EQ(childCopy->TerrainOffset, 0.75f);
  EXPECT_EQ(childCopy->GetMeshObject(), marker);
  ExpectVector(childCopy->GetLocalTransform().GetMatrix().GetTranslation(), 1, 2, 3);
  TSimpleList one;
  one.Add(copyBase.release());
  world.Terrain().AddInserts(one);
}

TEST(KorInsert, OlderRecordsReadAndNewerOnesFail) {
  TTestWorld world;
  TKorInsert group(&world);
  group.SetName("Old");
  group.UserData.Add(std::make_unique<TUserString>("k", "v"));
  group.FixToTerrain = true;
  std::vector<uint8_t> full = Record(group);
  TSimpleByteArray base;
  TOMemStream out(base);
  group.TInsert::Write(out);
  size_t versionAt = static_cast<size_t>(base.Size);
  ASSERT_EQ(full[versionAt], 1);

  // Version 0 carries no label (the empty label's 6 bytes are its last ones).
  std::vector<uint8_t> v0(full.begin(), full.end() - 6);
  v0[versionAt] = 0;
  TKorInsert older(&world);
  older.TextLabel = "";
  TIMemStream in0(v0.data(), static_cast<int64_t>(v0.size()));
  older.Read(in0);
  EXPECT_FALSE(in0.ShortRead());
  EXPECT_EQ(in0.Remaining(), 0);
  EXPECT_TRUE(older.TextLabel.IsEmpty());
  EXPECT_TRUE(older.FixToTerrain);
  EXPECT_EQ(older.UserData.Count(), 1);

  std::vector<uint8_t> v2 = full;
  v2[versionAt] = 2;
  TKorInsert newer(&world);
  TIMemStream in2(v2.data(), static_cast<int64_t>(v2.size()));
  EXPECT_THROW(newer.Read(in2), EStreamVersionError);

  // The mesh insert's own version after the group record.
  TKorMeshInsert mesh(&world);
  std::vector<uint8_t> meshRecord = Record(mesh);
  meshRecord[meshRecord.size() - 4] = 1;
  TKorMeshInsert newerMesh(&world);
  TIMemStream in3(meshRecord.data(), static_cast<int64_t>(meshRecord.size()));
  EXPECT_THROW(newerMesh.Read(in3), EStreamVersionError);
}

TEST(KorMarker, ShapesSizesAndColours) {
  TKorMarker marker;
  EXPECT_EQ(marker.GetShape(), MarkerCube);
  EXPECT_FLOAT_EQ(marker.GetSize(), 1);
  EXPECT_FLOAT_EQ(marker.GetColour()[3], 0.9f);
  TBoundingBox box = marker.GetBoundingBox();
  ExpectVector(box.Min, -0.5f, 0, -0.5f);
  ExpectVector(box.Max, 0.5f, 1, 0.5f);

  marker.SetShape(MarkerSphere, 4);
  box = marker.GetBoundingBox();
  EXPECT_NEAR(box.Min.y, -1, 1e-4f);  // centre at 1, radius 2
  EXPECT_NEAR(box.Max.y, 3, 1e-4f);
  EXPECT_NEAR(box.Max.x, 2, 1e-4f);

  marker.SetShape(MarkerCone, 2);
  box = marker.GetBoundingBox();
  EXPECT_NEAR(box.Min.y, 0, 1e-4f);
  EXPECT_NEAR(box.Max.y, 2, 1e-4f);
  marker.SetShape(MarkerCylinder, 2);
  box = marker.GetBoundingBox();
  EXPECT_NEAR(box.Min.y, -1, 1e-4f);
  EXPECT_NEAR(box.Max.y, 1, 1e-4f);
  marker.SetShape(9, 2);
  EXPECT_EQ(marker.GetSubMeshes().Count(), 0);

  marker.SetColour({0.8f, 0.4f, 0.2f, 0.6f});
  const TFaceProperties& back = marker.GetMaterialProps()->Back;
  EXPECT_FLOAT_EQ(back.Ambient[0], 0.4f);
  EXPECT_FLOAT_EQ(back.Ambient[3], 1.0f);
  EXPECT_FLOAT_EQ(back.Diffuse[3], 0.6f);
}

TEST(KorMarker, ReadTakesGeometryFromTheMeshRecord) {
  TKorMarker marker;
  marker.SetShape(MarkerCube, 2);
  marker.Info.FileName = "markers\\flag.kmk";
  std::vector<uint8_t> bytes = Record(marker);
  TKorMarker other;
  other.SetShape(MarkerSphere, 8);
  TIMemStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
  other.Read(in);
  EXPECT_EQ(other.GetShape(), MarkerCube);
  EXPECT_EQ(other.GetSubMeshes().Count(), 1);
  ExpectVector(other.GetBoundingBox().Max, 1, 2, 1);
  EXPECT_EQ(other.Info.FileName, "markers\\flag.kmk");
  EXPECT_EQ(Record(other), bytes);
}

TEST(KorObjectInfo, VersionsZeroOneAndTwo) {
  auto str = [](const char* text) {
    TSimpleByteArray b;
    TOMemStream o(b);
    o << TSimpleString(text);
    return Bytes(b);
  };
  std::vector<uint8_t> v0 = {0, 0, 0, 0};
  for (auto part : {str("file"), str("tmpl")}) v0.insert(v0.end(), part.begin(), part.end());
  TKorObjectInfo info;
  info.TextLabel = "kept";
  TIMemStream in(v0.data(), static_cast<int64_t>(v0.size()));
  info.Read(in);
  EXPECT_EQ(info.FileName, "file");
  EXPECT_EQ(info.TemplateName, "tmpl");
  EXPECT_EQ(info.TextLabel, "kept");
  EXPECT_EQ(in.Remaining(), 0);
  std::vector<uint8_t> v2 = v0;
  v2[0] = 2;
  TIMemStream in2(v2.data(), static_cast<int64_t>(v2.size()));
  EXPECT_THROW(info.Read(in2), EStreamVersionError);
}

// The template an object names in a file is found as the template list finds names: held without
// outer spaces and without what shows nothing inside, as the list holds its own.
TEST(KorObjectInfo, TheTemplateNamedInAFileIsFoundAsTheListHoldsIt) {
  TUserDataTemplateList templates;
  auto* trees = new TUserDataTemplate();
  trees->Name = TSimpleString("Trees");
  templates.AddUnique(trees);
  for (const char* read : {"Trees", " Trees\u00A0", "Tr\u200Bees", "\uFEFFTrees\u2060"}) {
    SCOPED_TRACE(read);
    TSimpleByteArray bytes;
    TOMemStream out(bytes);
    out << int32_t(1) << TSimpleString("tree.kmf") << TSimpleString(read) << TSimpleString("label");
    TKorObjectInfo info;
    TIMemStream in(bytes.Data, bytes.Size);
    info.Read(in);
    EXPECT_EQ(info.TemplateName, TSimpleString("Trees"));
    EXPECT_EQ(templates.FindByName(info.TemplateName), trees);
  }
}
