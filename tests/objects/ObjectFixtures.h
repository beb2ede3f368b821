#pragma once
// A terrain that owns its inserts, and a world holding every object and insert kind with
// materials, user data and nested groups, for the stream, file and drawing tests.
#include <cstdint>
#include <vector>

#include "engine/Insert.h"
#include "engine/TerrainBase.h"
#include "foundation/Streams.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorMesh.h"
#include "objects/KorvalenWorld.h"
#include "support/Records.h"

// Holds every insert (with the descendants of each added one) in one owning list, in order.
class TTestTerrain : public TTerrainBase {
public:
  explicit TTestTerrain(TWorld* world) : TTerrainBase(world, 1000, 64) {}
  bool IsUnderWater(const TVector3d&) const override { return false; }
  bool IsMeshUsed(const TWorldObject* mesh) const override;
  void ReplaceMesh(const TWorldObject* oldMesh, TWorldObject* newMesh) override;
  TInsert* FindInsert(const TSimpleString& name, const TInsert* except) const override;
  void RemoveAllInserts() override;
  void GetInserts(TSimpleList& list) const override;
  void AddInserts(const TSimpleList& list) override;

  int32_t GetInsertCount() const { return Inserts.Count(); }
  TInsert* GetInsert(int32_t index) const { return Inserts.GetInsert(index); }
  // The first insert of that name, or none.
  TInsert* Named(const char* name) const { return FindInsert(TSimpleString(name), nullptr); }

  TInsertList Inserts;
};

// A world with a test terrain.
class TTestWorld : public TKorvalenWorld {
public:
  TTestWorld();
  TTestTerrain& Terrain() const { return *static_cast<TTestTerrain*>(GetTerrain()); }
  // Adds a top-level insert (with its children) to the terrain.
  template <class T>
  T* AddTop(std::unique_ptr<T> insert) {
    T* raw = insert.release();
    TSimpleList one;
    one.Add(raw);
    Terrain().AddInserts(one);
    return raw;
  }
};

std::vector<uint8_t> SaveBytes(TKorvalenWorld& world);
// Loads the bytes into the world; false (with the failure's text in `message`) when it throws.
bool LoadBytes(TKorvalenWorld& world, const std::vector<uint8_t>& bytes, bool clearFirst, std::string* message = nullptr);

TMaterial* AddMaterial(TMaterialList& list, const char* name, float red);
// Every object kind (a plain mesh, an animated mesh, an editor mesh naming a marker, a sphere
// marker, an editor animated mesh), materials in both lists, and every insert kind: a plain and an
// advanced insert, a group "Group" with user data holding a group "Inner" that holds a mesh
// insert "Post" with user data and a label, and a top-level mesh insert "Rock" of the editor mesh.
void FillEveryKind(TTestWorld& world);
