// The world's registry, unique names, factories and colours, and the light source.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFakes.h"
#include "engine/Camera.h"
#include "engine/LightSource.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderServices.h"
#include "engine/PrimitiveGroup.h"
#include "engine/SubMesh.h"

namespace {

struct TWorldFixture : ::testing::Test {
  TWorld World;
};

TEST_F(TWorldFixture, MeshNamesStayUnique) {
  auto* a = new TFakeMesh(&World, "Tree");
  auto* b = new TFakeMesh(&World, "Tree");
  auto* c = new TFakeMesh(&World, "Tree");
  auto* d = new TFakeMesh(&World, "Rock");
  EXPECT_EQ(a->GetName(), "Tree");
  EXPECT_EQ(b->GetName(), "Tree_1");
  EXPECT_EQ(c->GetName(), "Tree_2");
  EXPECT_EQ(d->GetName(), "Rock");
  EXPECT_EQ(World.GetMeshCount(), 4);
  EXPECT_EQ(World.GetObjectCount(), 4);
  // A name taken by a later mesh is found for the earliest one, never for the mesh itself.
  c->SetName("Tree");
  EXPECT_EQ(World.FindObject(1, "Tree", nullptr), a);
  EXPECT_EQ(World.FindObject(1, "Tree", a), c);
  EXPECT_EQ(World.FindObject(1, "Rock", d), nullptr);
  EXPECT_EQ(World.FindObject(7, "Tree", nullptr), nullptr);

  // A name is held as a typed one is (outer spaces, what shows nothing inside and the spelling of
  // an accent aside), and one that only looks like another's is that name.
  auto* e = new TFakeMesh(&World, " Rock\u00A0");
  auto* f = new TFakeMesh(&World, "Ro\u200Bck");
  auto* g = new TFakeMesh(&World, "Cafe\u0301");
  auto* h = new TFakeMesh(&World, "Caf\u00E9");
  EXPECT_EQ(e->GetName(), "Rock_1");
  EXPECT_EQ(f->GetName(), "Rock_2");
  EXPECT_EQ(g->GetName(), "Caf\u00E9");
  EXPECT_EQ(h->GetName(), "Caf\u00E9_1");
}

TEST_F(TWorldFixture, RegistrationFollowsTheWorldPointer) {
  TWorld other;
  auto* mesh = new TFakeMesh(&World, "M");
  mesh->SetWorld(&other);
  EXPECT_EQ(World.GetMeshCount(), 0);
  EXPECT_EQ(other.GetMeshCount(), 1);
  // Inserts (kind 0) are never listed, also not through SetWorld.
  TInsert insert(&World);
  insert.SetWorld(&other);
  EXPECT_EQ(other.GetObjectCount(), 1);
  delete mesh;
  EXPECT_EQ(other.GetMeshCount(), 0);
  EXPECT_EQ(other.GetObjectCount(), 0);
}

TEST_F(TWorldFixture, RemoveObjectRefusesAPlacedMesh) {
  auto terrain = std::make_unique<TFakeTerrain>(&World);
  TFakeTerrain* t = terrain.get();
  World.SetTerrain(std::move(terrain));
  auto* used = new TFakeMesh(&World, "Used");
  auto* free = new TFakeMesh(&World, "Free");
  t->Inserts.Add(new TInsert(&World, used));
  EXPECT_FALSE(World.RemoveObject(used, true));
  EXPECT_EQ(World.IndexOfMesh(used), 0);
  EXPECT_TRUE(World.RemoveObject(free, true));
  EXPECT_EQ(World.GetMeshCount(), 1);
  auto* replacement = new TFakeMesh(&World, "New");
  World.ReplaceObject(used, replacement);
  EXPECT_EQ(t->Inserts.GetInsert(0)->GetObject(), replacement);
  EXPECT_TRUE(World.RemoveObject(used, true));
}

TEST_F(TWorldFixture, ResetLeavesCameraDefaultTerrainAndBounds) {
  TWorld::Types().DefaultTerrain = [](TWorld& w) { return std::make_unique<TFakeTerrain>(&w); };
  new TFakeMesh(&World, "A");
  new TLightSource(&World);
  World.Reset();
  TWorld::Types().DefaultTerrain = nullptr;
  ASSERT_NE(World.GetCamera(), nullptr);
  EXPECT_NE(dynamic_cast<TFakeTerrain*>(World.GetTerrain()), nullptr);
  EXPECT_EQ(World.GetMeshCount(), 0);
  EXPECT_EQ(World.GetLightCount(), 0);
  EXPECT_EQ(World.GetObjectCount(), 0);  // the camera is never listed
  EXPECT_EQ(World.GetSkydome(), nullptr);
  EXPECT_EQ(World.GetBounds().Min, TVector3d(-800, -800, -800));
  EXPECT_EQ(World.GetBounds().Max, TVector3d(800, 800, 800));
}

TEST(World, KeepsASkyThroughReset) {
  static int made = 0, deleted = 0;
  static int token = 0;
  TWorld::Types().Skydome = [](TWorld&, float radius, int32_t segments, int32_t rings) {
    EXPECT_EQ(radius, 4000);
    EXPECT_EQ(segments, 10);
    EXPECT_EQ(rings, 10);
    ++made;
    return TSkydomeOwner(reinterpret_cast<TSkydome*>(&token), [](TSkydome*) { ++deleted; });
  };
  {
    TWorld world;
    EXPECT_NE(world.GetSkydome(), nullptr);
    world.Reset();
    EXPECT_NE(world.GetSkydome(), nullptr);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(deleted, 1);
  }
  TWorld::Types().Skydome = nullptr;
  EXPECT_EQ(deleted, 2);
}

TEST_F(TWorldFixture, ObjectRecordRoundTrips) {
  TLightSource light(&World);
  light.SetName("Main Light");
  TSimpleByteArray bytes;
  TOMemStream out(bytes);
  light.Write(out);
  ASSERT_EQ(bytes.Size, 4 + 4 + 11 * 2);
  TIMemStream in(bytes.Data, bytes.Size);
  TLightSource back(&World);
  back.Read(in);
  EXPECT_EQ(back.GetName(), "Main Light");
  TSimpleByteArray again;
  TOMemStream out2(again);
  back.Write(out2);
  EXPECT_EQ(Bytes(bytes), Bytes(again));
  bytes.Data[0] = 1;
  TIMemStream newer(bytes.Data, bytes.Size);
  EXPECT_THROW(back.Read(newer), EStreamVersionError);
}

TEST_F(TWorldFixture, ClearColourTurnsBlueUnderWater) {
  World.SetClearColour({0.5f, 0.6f, 0.7f, 0.25f});
  EXPECT_EQ(World.GetClearColour(), (TColour4{0.5f, 0.6f, 0.7f, 0.25f}));  // no terrain: never under water
  World.SetTerrain(std::make_unique<TFakeTerrain>(&World, 4.0f));
  World.GetCamera()->SetPosition(TVector3d(0, 10, 0));
  EXPECT_EQ(World.GetClearColour(), (TColour4{0.5f, 0.6f, 0.7f, 0.25f}));
  World.GetCamera()->SetPosition(TVector3d(0, 3, 0));
  EXPECT_EQ(World.GetClearColour(), (TColour4{0, 0, 1, 0.25f}));
  EXPECT_EQ(World.GetSkyTime(), 0.0f);
}

TEST_F(TWorldFixture, StreamFactoryBuildsKnownCodesAndRejectsTheRest) {
  struct TCase {
    int32_t Category;
    int32_t Code;
    bool Builds;
  };
  const TCase cases[] = {
      {0, 2, true},     // TInsert
      {0, 6, true},     // TAdvancedMeshInsert
      {0, 0x102, true}, // only the low byte counts
      {0, 12, false},   // the editor's inserts are not built by the plain world
      {1, 9, false},    // no mesh type 9
      {1, 200, false},  // nor 200
      {3, 2, false},    // unknown category
  };
  for (const TCase& c : cases) {
    TSimpleByteArray bytes;
    TOMemStream out(bytes);
    out << c.Code;
    TIMemStream in(bytes.Data, bytes.Size);
    if (c.Builds) {
      std::unique_ptr<TWorldObject> object = World.CreateFromStream(c.Category, in);
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(object->GetClassId(), c.Code & 0xFF);
      EXPECT_EQ(object->GetWorld(), &World);
    } else {
      EXPECT_THROW(World.CreateFromStream(c.Category, in), EStreamFormatError) << c.Category << " " << c.Code;
    }
  }
  EXPECT_EQ(World.CreateObject(9), nullptr);
  EXPECT_EQ(World.CreateInsert(13), nullptr);
  TIMemStream empty(nullptr, 0);
  EXPECT_THROW(World.CreateFromStream(0, empty), EStreamFormatError);
}

TEST_F(TWorldFixture, RegisteredTypesJoinTheFactories) {
  TWorld::Types().Objects[42] = [](TWorld& w) -> TWorldObject* { return new TFakeMesh(&w, "Made"); };
  TWorldObject* made = World.CreateObject(42);
  TWorld::Types().Objects.erase(42);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(World.GetMesh(0), made);
}

TEST_F(TWorldFixture, LightsJoinAndLeaveTheLightList) {
  auto* first = new TLightSource(&World);
  auto* second = new TLightSource(&World);
  EXPECT_EQ(World.GetLightCount(), 2);
  EXPECT_EQ(World.GetLight(1), second);
  delete first;
  EXPECT_EQ(World.GetLightCount(), 1);
  EXPECT_EQ(World.GetLight(0), second);
}

void ExpectNear(const TVector3d& a, const TVector3d& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TWorldFixture, LightDirectionAndDistanceFollowPositionAndTarget) {
  TLightSource light(&World);
  ExpectNear(light.GetDirection(), TVector3d(0, 0, 1));
  EXPECT_FLOAT_EQ(light.GetDistance(), 1000);
  EXPECT_EQ(light.GetClassId(), 4);

  light.MoveTo(TVector3d(0, 1000, 0));
  ExpectNear(light.GetDirection(), TVector3d(0, 0, 1));
  EXPECT_FLOAT_EQ(light.GetDistance(), 1000);
  ExpectNear(light.GetTarget(), TVector3d(0, 1000, 1000));

  light.SetDirection(TVector3d(0.707f, -0.707f, 0.707f));
  EXPECT_NEAR(light.GetDistance(), 1000, 1e-2);
  ExpectNear(light.GetDirection(), TVector3d(0.57735f, -0.57735f, 0.57735f));

  light.SetDistance(10);
  EXPECT_NEAR(light.GetDistance(), 10, 1e-4);

  light.SetDirection(TVector3d(0, 0, 0));
  EXPECT_EQ(light.GetTarget(), light.GetPosition());
  EXPECT_EQ(light.GetDistance(), 0);
  EXPECT_EQ(light.GetDirection(), TVector3d(0, 0, 0));
}

}  // namespace

TEST_F(TWorldFixture, MaterialListsBelongToTheWorldAndTellWhichMeshUsesThem) {
  TMaterialList& materials = World.GetMaterials();
  auto* rock = new TMaterial(&materials);
  rock->SetName("Rock");
  materials.Add(rock);
  World.GetSecondMaterials().Add(new TMaterial(&World.GetSecondMaterials()));
  // Meshes reach the lists through the material hooks.
  auto& hooks = TMeshMaterialHooks::Get();
  ASSERT_TRUE(hooks.WorldMaterials);
  EXPECT_EQ(hooks.WorldMaterials(World, 0), &materials);
  EXPECT_EQ(hooks.WorldMaterials(World, 1), &World.GetSecondMaterials());

  auto* user = new TMesh(&World);
  auto* other = new TMesh(&World);
  user->AddBox(TVector3d(0, 0, 0), TVector3d(1, 1, 1));
  other->AddBox(TVector3d(0, 0, 0), TVector3d(1, 1, 1));
  static_cast<TSubMesh*>(user->GetSubMeshes().GetSubMesh(0))->Groups.GetGroup(0)->MaterialName = "Rock";
  EXPECT_TRUE(World.IsMaterialUsedByOtherMesh(other, rock, false));
  EXPECT_FALSE(World.IsMaterialUsedByOtherMesh(user, rock, false));
  EXPECT_FALSE(World.IsMaterialUsedByOtherMesh(other, rock, true));  // not marked in use
  user->SetMaterialsInUse(true);
  ASSERT_TRUE(user->GetMaterialsInUse());
  EXPECT_TRUE(World.IsMaterialUsedByOtherMesh(other, rock, true));

  World.Clear();
  EXPECT_EQ(World.GetMaterials().Count(), 0);
  EXPECT_EQ(World.GetSecondMaterials().Count(), 0);
  EXPECT_EQ(World.GetMeshCount(), 0);
}
