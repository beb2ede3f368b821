// The editor's world and its world-objects stream: registration in the extra lists, the
// factories, a byte-for-byte round trip of every object and insert kind, loads that fail without
// touching the world (cut-short streams, unknown codes), merging imports and project loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ObjectFixtures.h"
#include "engine/Material.h"
#include "foundation/Progress.h"
#include "foundation/Streams.h"

namespace {

std::vector<uint8_t> Int32(int32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// int32 version 0 and two empty material lists.
std::vector<uint8_t> StreamStart() { return Concat({Int32(0), Int32(0), Int32(0), Int32(0), Int32(0)}); }

}  // namespace

TEST(KorvalenWorld, ListsFollowRegistrationAndMarkersInUse) {
  TTestWorld world;
  EXPECT_EQ(world.GetType(), 2);
  TWorldObject* plain = world.CreateObject(MeshTypeMesh);
  auto* mesh = static_cast<TKorMesh*>(world.CreateObject(MeshTypeKorMesh));
  auto* marker = static_cast<TKorMarker*>(world.CreateObject(MeshTypeKorMarker));
  auto* animated = static_cast<TKorAnimatedMesh*>(world.CreateObject(MeshTypeKorAnimatedMesh));
  ASSERT_TRUE(plain && mesh && marker && animated);
  EXPECT_EQ(mesh->GetMeshType(), 5);
  EXPECT_EQ(marker->GetMeshType(), 6);
  EXPECT_EQ(animated->GetMeshType(), 7);
  EXPECT_EQ(world.GetMeshCount(), 4);
  ASSERT_EQ(world.GetEditorMeshCount(), 2);
  EXPECT_EQ(world.GetEditorMesh(0), mesh);
  EXPECT_EQ(world.GetEditorMesh(1), animated);
  ASSERT_EQ(world.GetMarkerCount(), 1);
  EXPECT_EQ(world.GetMarker(0), marker);
  EXPECT_EQ(world.CreateObject(99), nullptr);
  EXPECT_EQ(world.CreateInsert(12)->GetClassId(), 12);
  EXPECT_EQ(world.CreateInsert(13)->GetClassId(), 13);
  EXPECT_EQ(world.CreateInsert(2)->GetClassId(), 2);
  EXPECT_EQ(world.CreateInsert(99), nullptr);

  // A linked marker is in use and cannot be removed; the link follows its renames.
  marker->SetName("Flag");
  mesh->Editor.MarkerLink = marker;
  EXPECT_TRUE(world.IsObjectInUse(marker));
  EXPECT_FALSE(world.RemoveObject(marker, true));
  marker->SetName("Beacon");
  world.RefreshMarkerNames(marker);
  EXPECT_EQ(mesh->Editor.MarkerName, "Beacon");
  mesh->Editor.MarkerLink = nullptr;
  EXPECT_FALSE(world.IsObjectInUse(marker));

  // Objects leave the lists when they are deleted.
  EXPECT_TRUE(world.RemoveObject(marker, true));
  delete animated;
  EXPECT_EQ(world.GetMarkerCount(), 0);
  ASSERT_EQ(world.GetEditorMeshCount(), 1);
  EXPECT_EQ(world.GetMeshCount(), 2);
}

TEST(KorvalenWorld, EmptyWorldStreamAndGroupOnlyWorld) {
  TTestWorld world;
  EXPECT_EQ(SaveBytes(world), Concat({StreamStart(), Int32(0), Int32(0)}));
  EXPECT_FALSE(world.HasObjects());
  ASSERT_TRUE(LoadBytes(world, SaveBytes(world), true));
  EXPECT_EQ(world.GetMeshCount(), 0);

  // A world of groups alone has something to save, and its groups come back.
  auto group = std::make_unique<TKorInsert>(&world);
  group->SetName("Camp");
  world.AddTop(std::move(group));
  EXPECT_TRUE(world.HasObjects());
  std::vector<uint8_t> bytes = SaveBytes(world);
  TTestWorld other;
  ASSERT_TRUE(LoadBytes(other, bytes, true));
  ASSERT_EQ(other.Terrain().GetInsertCount(), 1);
  EXPECT_EQ(other.Terrain().GetInsert(0)->GetName(), "Camp");
}

TEST(KorvalenWorld, EveryKindRoundTripsByteForByte) {
  TTestWorld world;
  FillEveryKind(world);
  std::vector<uint8_t> bytes = SaveBytes(world);

  TTestWorld loaded;
  std::string message;
  ASSERT_TRUE(LoadBytes(loaded, bytes, true, &message)) << message;
  EXPECT_EQ(SaveBytes(loaded), bytes);

  // What was read is what was written.
  EXPECT_EQ(loaded.GetMeshCount(), 5);
  EXPECT_EQ(loaded.GetEditorMeshCount(), 2);
  EXPECT_EQ(loaded.GetMarkerCount(), 1);
  auto* rock = dynamic_cast<TKorMesh*>(loaded.FindObject(1, "Rock", nullptr));
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(rock->Editor.MarkerName, "Flag");
  EXPECT_EQ(rock->Editor.MarkerLink, nullptr);
  EXPECT_EQ(rock->Editor.Info.TemplateName, "Boulders");
  EXPECT_EQ(rock->GetMaterialList(), &loaded.GetMaterials());
  auto* flag = dynamic_cast<TKorMarker*>(loaded.FindObject(1, "Flag", nullptr));
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->GetShape(), MarkerSphere);
  EXPECT_FLOAT_EQ(flag->GetSize(), 4);
  EXPECT_FALSE(loaded.IsObjectInUse(loaded.FindObject(1, "Deer", nullptr)));
  ASSERT_EQ(loaded.Terrain().GetInsertCount(), 6);
  auto* post = dynamic_cast<TKorMeshInsert*>(loaded.Terrain().Named("Post"));
  ASSERT_NE(post, nullptr);
  EXPECT_EQ(post->GetMeshObject(), flag);
  EXPECT_EQ(post->GetParent()->GetName(), "Inner");
  EXPECT_EQ(post->GetParent()->GetParent()->GetName(), "Group");
  EXPECT_EQ(post->UserData.Count(), 2);
  EXPECT_EQ(post->TextLabel, "Start here");
  EXPECT_FALSE(post->CastsShadows);
  auto* inner = dynamic_cast<TKorInsert*>(loaded.Terrain().Named("Inner"));
  EXPECT_TRUE(inner->FixToTerrain);
  EXPECT_FLOAT_EQ(inner->TerrainOffset, 1.5f);

  // Loading a project into a world that holds one replaces it: nothing doubles, the
  // material lists included.
  ASSERT_TRUE(LoadBytes(loaded, bytes, true));
  ASSERT_TRUE(LoadBytes(loaded, bytes, true));
  EXPECT_EQ(loaded.GetMaterials().Count(), 2);
  EXPECT_EQ(loaded.GetSecondMaterials().Count(), 1);
  EXPECT_EQ(loaded.GetMeshCount(), 5);
  EXPECT_EQ(SaveBytes(loaded), bytes);
}

TEST(KorvalenWorld, EveryCutShortStreamFailsWithoutTouchingTheWorld) {
  TTestWorld source;
  FillEveryKind(source);
  std::vector<uint8_t> bytes = SaveBytes(source);

  TTestWorld target;
  auto keep = std::make_unique<TKorInsert>(&target);
  keep->SetName("Keep");
  target.AddTop(std::move(keep));
  AddMaterial(target.GetMaterials(), "Own", 1);
  target.CreateObject(MeshTypeKorMarker)->SetName("OwnMarker");
  const std::vector<uint8_t> before = SaveBytes(target);

  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    for (bool clearFirst : {true, false}) {
      ASSERT_FALSE(LoadBytes(target, cut, clearFirst)) << "prefix " << n;
      ASSERT_EQ(SaveBytes(target), before) << "prefix " << n;
    }
  }
}

TEST(KorvalenWorld, UnknownCodesFailTheLoadWithoutTouchingTheWorld) {
  TTestWorld source;
  auto group = std::make_unique<TKorInsert>(&source);
  group->SetName("Outer");
  auto child = std::make_unique<TKorInsert>(&source);
  child->SetName("Child");
  child->SetParent(group.get());
  child.release();
  source.AddTop(std::move(group));
  std::vector<uint8_t> nested = SaveBytes(source);
  // The child's class id follows the first "kind 0, class 12" pair after the top-level one.
  const std::vector<uint8_t> pair = Concat({Int32(0), Int32(12)});
  auto at = std::search(nested.begin() + 32, nested.end(), pair.begin(), pair.end());
  ASSERT_NE(at, nested.end());
  std::vector<uint8_t> unknownChild = nested;
  unknownChild[static_cast<size_t>(at - nested.begin()) + 4] = 77;

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"object category", Concat({StreamStart(), Int32(1), Int32(7), Int32(5)})},
      {"mesh type", Concat({StreamStart(), Int32(1), Int32(1), Int32(42)})},
      {"insert category", Concat({StreamStart(), Int32(0), Int32(1), Int32(3), Int32(12)})},
      {"insert class id", Concat({StreamStart(), Int32(0), Int32(1), Int32(0), Int32(99)})},
      {"child class id", unknownChild},
  };

  TTestWorld target;
  FillEveryKind(target);
  const std::vector<uint8_t> before = SaveBytes(target);
  ASSERT_TRUE(LoadBytes(target, nested, false));  // the unchanged stream loads
  TTestWorld fresh;
  FillEveryKind(fresh);
  for (const Case& c : cases) {
    for (bool clearFirst : {true, false}) {
      std::string message;
      EXPECT_FALSE(LoadBytes(fresh, c.bytes, clearFirst, &message)) << c.what;
      EXPECT_EQ(SaveBytes(fresh), before) << c.what;
      EXPECT_FALSE(message.empty()) << c.what;
    }
  }
}

TEST(KorvalenWorld, ImportMergesWithUniqueNamesAndKeepsItsOwnMeshes) {
  // The file: a mesh Rock, two top-level inserts Group and Group_1 placing it, and a child that
  // clashes with an insert of the world.
  TTestWorld file;
  auto* fileRock = static_cast<TKorMesh*>(file.CreateObject(MeshTypeKorMesh));
  fileRock->SetName("Rock");
  fileRock->AddBox(TVector3d(0, 0, 0), TVector3d(4, 4, 4));
  auto a = std::make_unique<TKorMeshInsert>(&file, fileRock);
  a->SetName("Group");
  auto aChild = std::make_unique<TKorInsert>(&file);
  aChild->SetName("Home");
  aChild->SetParent(a.get());
  aChild.release();
  file.AddTop(std::move(a));
  auto b = std::make_unique<TKorMeshInsert>(&file, fileRock);
  b->SetName("Group_1");
  file.AddTop(std::move(b));
  std::vector<uint8_t> bytes = SaveBytes(file);

  TTestWorld world;
  auto* oldRock = static_cast<TKorMesh*>(world.CreateObject(MeshTypeKorMesh));
  oldRock->SetName("Rock");
  auto old = std::make_unique<TKorMeshInsert>(&world, oldRock);
  old->SetName("Group");
  world.AddTop(std::move(old));
  auto home = std::make_unique<TKorInsert>(&world);
  home->SetName("Home");
  world.AddTop(std::move(home));

  ASSERT_TRUE(LoadBytes(world, bytes, false));
  ASSERT_EQ(world.GetMeshCount(), 2);
  TWorldObject* newRock = world.GetMesh(1);
  EXPECT_EQ(newRock->GetName(), "Rock_1");
  // Every name is unique, among the imported inserts too and their children's, as a project's are:
  // the file's own "Group_1" keeps its name, its "Group" takes the next counter free of both, and
  // the child "Home" one free of the world's "Home".
  std::vector<std::string> tops;
  TSimpleList list;
  world.Terrain().GetInserts(list);
  for (int32_t i = 0; i < list.Count(); ++i) tops.push_back(static_cast<TInsert*>(list[i])->GetName().str());
  EXPECT_EQ(tops, (std::vector<std::string>{"Group", "Home", "Group_2", "Group_1"}));
  auto* imported = world.Terrain().Named("Group_2");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->GetObject(), newRock);  // the mesh that came with it, not the older Rock
  ASSERT_NE(world.Terrain().Named("Group_1"), nullptr);
  EXPECT_EQ(world.Terrain().Named("Group_1")->GetObject(), newRock);
  EXPECT_EQ(imported->GetChild(0)->GetName(), "Home_1");
  EXPECT_EQ(imported->GetChild(0)->GetWorld(), &world);
  EXPECT_EQ(world.Terrain().Named("Group")->GetObject(), oldRock);

  // A second import of the same file: Rock_2, and its inserts again place their own mesh.
  ASSERT_TRUE(LoadBytes(world, bytes, false));
  ASSERT_EQ(world.GetMeshCount(), 3);
  EXPECT_EQ(world.GetMesh(2)->GetName(), "Rock_2");
  ASSERT_NE(world.Terrain().Named("Group_3"), nullptr);
  EXPECT_EQ(world.Terrain().Named("Group_3")->GetObject(), world.GetMesh(2));
  EXPECT_EQ(world.Terrain().Named("Group_3")->GetChild(0)->GetName(), "Home_2");
  ASSERT_NE(world.Terrain().Named("Group_1_1"), nullptr);
  EXPECT_EQ(world.Terrain().Named("Group_1_1")->GetObject(), world.GetMesh(2));
}

// A progress that stops the work once it has been asked `answers` times.
class TStopAfter : public TProgress {
public:
  explicit TStopAfter(int answers) : FAnswers(answers) {}
  bool Step(int64_t count, int64_t maximum) override {
    if (Asked > 0 && (count < Last || maximum != Maximum)) Steady = false;
    Last = count;
    Maximum = maximum;
    return ++Asked <= FAnswers;
  }
  int Asked = 0;
  int64_t Last = -1, Maximum = 0;
  // Every report on one scale, never below the one before.
  bool Steady = true;

private:
  int FAnswers;
};

TEST(KorvalenWorld, ImportReportsProgressAndACancelLeavesTheWorldAsItWas) {
  // A file of 1000 inserts named as a scatter names them, imported into a world holding the same.
  TTestWorld file;
  auto* box = static_cast<TKorMesh*>(file.CreateObject(MeshTypeKorMesh));
  box->SetName("Box");
  box->AddBox(TVector3d(0, 0, 0), TVector3d(1, 1, 1));
  for (int i = 1; i <= 1000; ++i) {
    auto insert = std::make_unique<TKorMeshInsert>(&file, box);
    insert->SetName(TSimpleString("Insert") + TSimpleString(int32_t(i)));
    file.AddTop(std::move(insert));
  }
  const std::vector<uint8_t> bytes = SaveBytes(file);
  TTestWorld world;
  {
    TIMemStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    ASSERT_TRUE(world.LoadObjects(in, false));
  }
  const std::vector<uint8_t> before = SaveBytes(world);

  for (int answers : {0, 1, 3}) {
    TStopAfter stop(answers);
    TIMemStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_FALSE(world.LoadObjects(in, false, &stop)) << answers;
    EXPECT_EQ(stop.Asked, answers + 1);
    EXPECT_EQ(SaveBytes(world), before) << "cancelled after " << answers << " answers";
  }

  TStopAfter never(1 << 30);
  TIMemStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
  ASSERT_TRUE(world.LoadObjects(in, false, &never));
  // The bar runs over the file's bytes once, from the objects through the inserts to the end.
  EXPECT_EQ(never.Last, int64_t(bytes.size()));
  EXPECT_EQ(never.Maximum, int64_t(bytes.size()));
  EXPECT_TRUE(never.Steady);
  EXPECT_GT(never.Asked, 3);
  ASSERT_EQ(world.Terrain().GetInsertCount(), 2000);
  // The second copy of each name is suffixed, in the file's order.
  EXPECT_EQ(world.Terrain().GetInsert(1000)->GetName(), "Insert1_1");
  EXPECT_EQ(world.Terrain().GetInsert(1999)->GetName(), "Insert1000_1");
}

TEST(KorvalenWorld, ImportAddsOnlyMaterialsItLacksAndFindsMissingObjectsInTheWorld) {
  // A stream with two materials, no objects, and one mesh insert placing "Tree".
  TTestWorld file;
  AddMaterial(file.GetMaterials(), "Stone", 0.5f);
  AddMaterial(file.GetMaterials(), "Moss", 0.2f);
  auto* fileTree = static_cast<TKorMesh*>(file.CreateObject(MeshTypeKorMesh));
  fileTree->SetName("Tree");
  TKorMeshInsert orphan(&file, fileTree);
  orphan.SetName("Orphan");
  TSimpleByteArray record;
  TOMemStream out(record);
  orphan.Write(out);
  TSimpleByteArray materials;
  TOMemStream mout(materials);
  file.GetMaterials().Write(mout, 0);
  std::vector<uint8_t> bytes =
      Concat({Int32(0), Bytes(materials), Int32(0), Int32(0), Int32(0), Int32(1), Int32(0), Int32(13), Bytes(record)});

  TTestWorld world;
  AddMaterial(world.GetMaterials(), "Stone", 0.5f);  // the same material
  AddMaterial(world.GetMaterials(), "Moss", 0.9f);   // another material of the same name
  auto* worldTree = static_cast<TKorMesh*>(world.CreateObject(MeshTypeKorMesh));
  worldTree->SetName("Tree");
  std::string message;
  ASSERT_TRUE(LoadBytes(world, bytes, false, &message)) << message;
  ASSERT_EQ(world.GetMaterials().Count(), 3);  // Stone once, both Moss
  EXPECT_EQ(world.GetMaterials()[2]->GetName(), "Moss");
  EXPECT_EQ(world.Terrain().Named("Orphan")->GetObject(), worldTree);
}
