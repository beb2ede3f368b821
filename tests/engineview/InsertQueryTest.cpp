// Ground queries and insert picks of the editor terrain checked against brute force: heights
// against a plain bilinear blend of the cells, picks against every triangle of every insert.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/HeightMapSubMesh.h"
#include "engine/Insert.h"
#include "engine/KorInsertHooks.h"
#include "engine/KorTerrain.h"
#include "engine/Mesh.h"
#include "engine/World.h"
#include "foundation/Random.h"
#include "foundation/heightmap/TerrainHeightMap.h"

namespace {

// A mesh insert of the editor (class 13) as the world objects make it.
class TTestMeshInsert : public TAdvancedMeshInsert {
public:
  using TAdvancedMeshInsert::TAdvancedMeshInsert;
  uint8_t GetClassId() const override { return ClassIdKorMeshInsert; }
};

float Uniform(TRandom& r, float a, float b) { return a + (b - a) * (r.Next() / float(RandMax)); }

// Moller-Trumbore; the distance along a unit direction.
bool RayTriangle(const TVector3d& o, const TVector3d& d, const TVector3d& a, const TVector3d& b, const TVector3d& c,
                 float& t) {
  TVector3d e1 = b - a, e2 = c - a;
  TVector3d p(d.y * e2.z - d.z * e2.y, d.z * e2.x - d.x * e2.z, d.x * e2.y - d.y * e2.x);
  float det = e1.x * p.x + e1.y * p.y + e1.z * p.z;
  if (std::fabs(det) < 1e-9f) return false;
  TVector3d s = o - a;
  float u = (s.x * p.x + s.y * p.y + s.z * p.z) / det;
  if (u < 0 || u > 1) return false;
  TVector3d q(s.y * e1.z - s.z * e1.y, s.z * e1.x - s.x * e1.z, s.x * e1.y - s.y * e1.x);
  float v = (d.x * q.x + d.y * q.y + d.z * q.z) / det;
  if (v < 0 || u + v > 1) return false;
  t = (e2.x * q.x + e2.y * q.y + e2.z * q.z) / det;
  return t > 0;
}

class InsertQueries : public ::testing::Test {
protected:
  void SetUp() override {
    Map.SetSize(32, 32);
    TRandom r(7);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) Map.SetValue(x, y, r.Next() % 200);
    Map.SetExtents(320, 320, 0.5f);
    auto terrain = std::make_unique<TKorTerrain>(&World);
    Terrain = terrain.get();
    World.SetTerrain(std::move(terrain));
    Terrain->SetHeightMap(&Map, nullptr);
    Terrain->SetSize(320);
    Box = new TMesh(&World);
    Box->AddBox(TVector3d(-1, -1, -1), TVector3d(1, 1, 1));
  }
  TTestMeshInsert* Place(const TVector3d& at, float scale) {
    auto* insert = new TTestMeshInsert(&World, Box);
    TMatrix m;
    m.SetIdentity();
    m.Scale(scale, scale, scale);
    m.Translate(at);
    insert->SetLocalMatrix(m);
    Terrain->AddInsert(insert);
    return insert;
  }

  TWorld World;
  TTerrainHeightMap Map;
  TKorTerrain* Terrain = nullptr;
  TMesh* Box = nullptr;
};

}  // namespace

TEST_F(InsertQueries, HeightsMatchABilinearBlendOfTheCells) {
  TRandom r(11);
  for (int i = 0; i < 500; ++i) {
    TVector3d p(Uniform(r, -20, 340), 0, Uniform(r, -20, 340));
    float cx = 32 * p.x / 320, cz = 32 * p.z / 320;
    float expected = 0;
    if (cx >= 0 && cx < 32 && cz >= 0 && cz < 32) {
      // The ground as drawn: cell (i, j) at (i, j) x the cell size, held at the last sample.
      float fx = std::min(cx, 31.0f), fz = std::min(cz, 31.0f);
      int ix = int(fx), iz = int(fz);
      float tx = fx - ix, tz = fz - iz;
      auto h = [&](int x, int z) { return float(Map.GetValue(std::min(x, 31), std::min(z, 31))); };
      expected = ((1 - tz) * ((1 - tx) * h(ix, iz) + tx * h(ix + 1, iz)) + tz * ((1 - tx) * h(ix, iz + 1) + tx * h(ix + 1, iz + 1))) * 0.5f;
    }
    ASSERT_NEAR(Terrain->GetHeightAt(p), expected, 1e-3) << p.x << " " << p.z;
  }
  // The far edge itself lies outside; with a display scale of 2 the point is halved first and
  // the height doubled.
  EXPECT_EQ(Terrain->GetHeightAt(TVector3d(320, 0, 10)), 0);
  Terrain->DisplayTransformed = true;
  Terrain->DisplayScale = 2;
  EXPECT_FLOAT_EQ(Terrain->GetHeightAt(TVector3d(20, 0, 30)), 2 * Terrain->GetHeightMapHeight(TVector3d(10, 0, 15)));
}

TEST_F(InsertQueries, PicksMatchEveryTriangleOfEveryInsert) {
  TRandom r(3);
  for (int i = 0; i < 40; ++i) Place(TVector3d(Uniform(r, 20, 300), Uniform(r, 0, 50), Uniform(r, 20, 300)), Uniform(r, 1, 8));
  // A group insert that places nothing is listed but never picked.
  Terrain->AddInsert(new TInsert(&World));
  EXPECT_EQ(Terrain->GetInsertCount(), 41);
  TPolygonList unused;
  int hits = 0;
  for (int k = 0; k < 300; ++k) {
    TVector3d origin(Uniform(r, 0, 320), 200, Uniform(r, 0, 320));
    TVector3d target(Uniform(r, 0, 320), 0, Uniform(r, 0, 320));
    TVector3d d = target - origin;
    d = d * (1 / d.Length());
    TRay ray(origin, d);
    // Brute force over the box's 12 triangles of every insert, in world space.
    TInsert* expected = nullptr;
    float best = std::numeric_limits<float>::max();
    auto* tris = Box->GetSubMeshes().GetSubMesh(0)->GetTriangles(nullptr, nullptr).release();
    for (int32_t n = 0; n < Terrain->GetInsertCount(); ++n) {
      TInsert* insert = Terrain->GetInsert(n);
      if (!insert->GetObject()) continue;
      const TMatrix& m = insert->GetWorldTransform().GetMatrix();
      for (int32_t t = 0; t + 2 < tris->Count(); t += 3) {
        TVector3d a, b, c;
        m.TransformPoint((*tris)[t], a);
        m.TransformPoint((*tris)[t + 1], b);
        m.TransformPoint((*tris)[t + 2], c);
        float dist = 0;
        if (RayTriangle(origin, d, a, b, c, dist) && dist < best) {
          best = dist;
          expected = insert;
        }
      }
    }
    delete tris;
    float distance = -1;
    TInsert* picked = Terrain->PickInsert(ray, distance);
    ASSERT_EQ(picked, expected) << k;
    if (expected) {
      ++hits;
      EXPECT_NEAR(distance, best, 1e-2f * best) << k;
    } else {
      EXPECT_EQ(distance, -1);
    }
  }
  EXPECT_GT(hits, 10);
}

TEST_F(InsertQueries, FixedInsertsFollowTheGroundAndListsAndReplacementsKeepOrder) {
  TTestMeshInsert* a = Place(TVector3d(100, 30, 100), 1);
  TTestMeshInsert* b = Place(TVector3d(200, 30, 200), 1);
  EXPECT_EQ(Terrain->CountMeshInserts(Box), 2);
  EXPECT_TRUE(Terrain->IsMeshUsed(Box));
  // The list of a mesh's inserts: one new record per insert that shows it, in list order, appended
  // to what the list held; none for another mesh or none at all.
  {
    TSimpleList list;
    TMeshInsertRecord first{nullptr, nullptr};
    list.Add(&first);
    Terrain->ListMeshInserts(Box, list);
    Terrain->ListMeshInserts(nullptr, list);
    ASSERT_EQ(list.Count(), 3);
    for (int32_t i = 1; i < 3; ++i) {
      auto* record = static_cast<TMeshInsertRecord*>(list[i]);
      EXPECT_EQ(record->Insert, i == 1 ? static_cast<TInsert*>(a) : static_cast<TInsert*>(b));
      EXPECT_EQ(record->Other, nullptr);
      delete record;
    }
  }
  EXPECT_EQ(Terrain->FindInsert(a->GetName(), a), b->GetName() == a->GetName() ? b : nullptr);
  TMesh* other = new TMesh(&World);
  other->AddBox(TVector3d(-2, -2, -2), TVector3d(2, 2, 2));
  Terrain->ReplaceMesh(Box, other);
  EXPECT_EQ(Terrain->CountMeshInserts(other), 2);
  EXPECT_EQ(Terrain->GetInsert(0), a);
  EXPECT_EQ(Terrain->GetInsert(1), b);
  // Fixed to the terrain with an offset of 0: the pivot moves onto the ground.
  auto& hooks = TKorInsertHooks::Get();
  hooks.IsFixedToTerrain = [](TInsert*) { return true; };
  hooks.GetTerrainOffset = [](TInsert*) { return 0.0f; };
  TTerrainArea area{0, 0, 320, 320, true};
  Terrain->FixInsertsToTerrain(area);
  EXPECT_NEAR(a->GetWorldPosition().y, Terrain->GetHeightMapHeight(a->GetWorldBoundingBox().Centre()), 1e-3);
  EXPECT_NEAR(Terrain->GetGroundOffset(b), 0, 1e-3);
  hooks.IsFixedToTerrain = nullptr;
  hooks.GetTerrainOffset = nullptr;
  // An insert hanging over the map's edge gives an area clamped to the map.
  TTestMeshInsert* edge = Place(TVector3d(318, 0, 5), 10);
  TTerrainArea cells;
  int32_t cx = 0, cz = 0, h = 0;
  Terrain->GetInsertMapArea(edge, cells, cx, cz, h);
  EXPECT_TRUE(cells.Set);
  EXPECT_FLOAT_EQ(cells.MaxX, 32);
  EXPECT_FLOAT_EQ(cells.MinZ, 0);
  Terrain->RemoveAllInserts();
  EXPECT_EQ(Terrain->GetInsertCount(), 0);
  EXPECT_FALSE(Terrain->HasInsertsInSphere(TVector3d(100, 30, 100), 50));
}

#include "objects/KorInsert.h"

namespace {
// What the world objects give the terrain of their inserts.
void UseEditorInserts() {
  auto& h = TKorInsertHooks::Get();
  h.IsShown = [](TInsert* i) { auto* k = dynamic_cast<TKorInsert*>(i); return !k || k->IsShown(); };
  h.SetVisible = [](TInsert* i, bool on) { if (auto* k = dynamic_cast<TKorInsert*>(i)) k->Visible = on; };
  h.IsFixedToTerrain = [](TInsert* i) { auto* k = dynamic_cast<TKorInsert*>(i); return k && k->FixToTerrain; };
  h.GetTerrainOffset = [](TInsert* i) { auto* k = dynamic_cast<TKorInsert*>(i); return k ? k->TerrainOffset : 0.0f; };
  h.GetMeshObject = [](TInsert* i) { auto* k = dynamic_cast<TKorInsert*>(i); return k ? k->GetMeshObject() : nullptr; };
  h.SetMeshObject = [](TInsert* i, TWorldObject* m) { if (auto* k = dynamic_cast<TKorMeshInsert*>(i)) k->SetMeshObject(m); };
}
}  // namespace

TEST_F(InsertQueries, TheEditorsOwnInsertsHideAndStandOnTheGround) {
  UseEditorInserts();
  auto* insert = new TKorMeshInsert(&World, Box);
  TMatrix m;
  m.SetIdentity();
  m.Translate(100, 80, 100);
  insert->SetLocalMatrix(m);
  Terrain->AddInsert(insert);
  float distance = 0;
  TRay down(TVector3d(100, 500, 100), TVector3d(0, -1, 0));
  EXPECT_EQ(Terrain->PickInsert(down, distance), insert);
  EXPECT_NEAR(distance, 500 - 81, 1e-3);
  Terrain->SetAllInsertsVisible(false);
  EXPECT_EQ(Terrain->PickInsert(down, distance), nullptr);
  Terrain->SetAllInsertsVisible(true);
  // Fixed with an offset of 2: the ground ends 2 above the pivot.
  insert->FixToTerrain = true;
  insert->TerrainOffset = 2;
  Terrain->FixInsertsToTerrain(TTerrainArea{90, 90, 110, 110, true});
  EXPECT_NEAR(Terrain->GetHeightMapHeight(insert->GetWorldBoundingBox().Centre()) - insert->GetWorldPosition().y, 2, 1e-3);
  // Its height is the ground's alone, however small the change: fitted again after a change of
  // 0.0005 and back, it stands exactly where it stood (an undo of a stroke gives it back).
  TVector3d at = insert->GetWorldPosition();
  insert->TerrainOffset += 0.0005f;
  Terrain->FixInsertsToTerrain(TTerrainArea{90, 90, 110, 110, true});
  EXPECT_NEAR(insert->GetWorldPosition().y, at.y - 0.0005f, 1e-5);
  insert->TerrainOffset -= 0.0005f;
  Terrain->FixInsertsToTerrain(TTerrainArea{90, 90, 110, 110, true});
  EXPECT_EQ(insert->GetWorldPosition(), at);
  float pivot = 0;
  EXPECT_NEAR(Terrain->MeasureInsertToGround(insert, pivot), Terrain->GetHeightMapHeight(at) - (at.y - 1), 1e-3);
  TKorInsertHooks::Get() = TKorInsertHooks();
}

// The height the view draws and the height every query answers are one ground: at every vertex of
// the drawn mesh (first, middle and last rows and columns) and halfway along the grid lines
// between them, where a triangle's edge and the bilinear blend agree, for a square, a long, a
// tall map and one drawn at every fifth cell (4097 cells, not a multiple of the stride).
TEST(DrawnGround, TheMeshAndGetHeightAtAgreeAtEdgesAndMiddle) {
  struct TShape {
    int32_t Width, Height;
  };
  for (const TShape shape : {TShape{64, 64}, TShape{96, 40}, TShape{40, 96}, TShape{4097, 4097}}) {
    SCOPED_TRACE(std::to_string(shape.Width) + " x " + std::to_string(shape.Height));
    TWorld world;
    TTerrainHeightMap map;
    map.SetSize(shape.Width, shape.Height);
    TRandom r(5);
    for (int y = 0; y < shape.Height; ++y)
      for (int x = 0; x < shape.Width; ++x) map.SetValue(x, y, r.Next() % 3000);
    map.SetExtents(4000, 4000, 0.05f);
    auto owned = std::make_unique<TKorTerrain>(&world);
    TKorTerrain* terrain = owned.get();
    world.SetTerrain(std::move(owned));
    terrain->SetHeightMap(&map, nullptr);
    terrain->SetSize(4000);
    const THeightMapSubMesh& mesh = *terrain->GetSubMesh();
    const int32_t columns = mesh.GetGridColumns(), rows = mesh.GetGridRows();
    EXPECT_EQ(mesh.GetStride(), shape.Width == 4097 ? 5 : 1);
    auto vertex = [&](int32_t i, int32_t j) { return *mesh.Vertices.GetItem(i * columns + j); };
    for (const int32_t i : {0, 1, rows / 2, rows - 2, rows - 1})
      for (const int32_t j : {0, 1, columns / 2, columns - 2, columns - 1}) {
        const TVector3d v = vertex(i, j);
        EXPECT_NEAR(terrain->GetHeightAt(v), v.y, 1e-2) << "vertex " << i << ", " << j;
        if (mesh.GetStride() != 1) continue;
        // Halfway to the next vertex along the row and along the column.
        if (j + 1 < columns) {
          const TVector3d w = vertex(i, j + 1), m = (v + w) * 0.5f;
          EXPECT_NEAR(terrain->GetHeightAt(m), m.y, 1e-2) << "between " << i << ", " << j << " and the next column";
        }
        if (i + 1 < rows) {
          const TVector3d w = vertex(i + 1, j), m = (v + w) * 0.5f;
          EXPECT_NEAR(terrain->GetHeightAt(m), m.y, 1e-2) << "between " << i << ", " << j << " and the next row";
        }
      }
    // The water ends with the drawn terrain.
    float x = 0, z = 0;
    ASSERT_TRUE(mesh.GetDrawnExtent(x, z));
    EXPECT_FLOAT_EQ(x, vertex(rows - 1, columns - 1).x);
    EXPECT_NEAR(x, map.CellSize() * float((columns - 1) * mesh.GetStride()), 1e-2);
    EXPECT_NEAR(z, map.CellSize() * float((rows - 1) * mesh.GetStride()), 1e-2);
  }
}
