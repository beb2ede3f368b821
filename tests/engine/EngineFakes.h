#pragma once
// Small stand-ins for the mesh and terrain kinds, so the scene model is tested on its own.
#include <vector>

#include "engine/Insert.h"
#include "engine/PlaceableObject.h"
#include "engine/TerrainBase.h"
#include "engine/World.h"
#include "engine/WorldObject.h"
#include "foundation/Streams.h"
#include "support/Records.h"

// A mesh-like object (kind 1) with a bounding sphere around its own origin.
class TFakeMesh : public TWorldObject, public TPlaceableObject {
public:
  TFakeMesh(TWorld* world, const char* name, float radius = 1)
      : TWorldObject(nullptr, WorldObjectKindMesh), FRadius(radius) {
    // Named first, then registered, as a loaded object would be.
    SetName(name);
    if (world) SetWorld(world);
  }
  uint8_t GetClassId() const override { return ClassIdMesh; }
  TBoundingBox GetBoundingBox() override {
    return TBoundingBox(TVector3d(-FRadius, -FRadius, -FRadius), TVector3d(FRadius, FRadius, FRadius));
  }
  TBoundingSphere GetBoundingSphere() override { return TBoundingSphere(TVector3d(0, 0, 0), FRadius); }
  void Draw(TRendererBase&) override { ++Draws; }
  void SetRadius(float radius) { FRadius = radius; }

  int Draws = 0;

private:
  float FRadius;
};

// A flat terrain with water at a fixed height that owns its inserts.
class TFakeTerrain : public TTerrainBase {
public:
  explicit TFakeTerrain(TWorld* world, float waterHeight = 4) : TTerrainBase(world, 1000, 64), FWater(waterHeight) {}
  bool IsUnderWater(const TVector3d& point) const override { return point.y < FWater; }
  bool IsMeshUsed(const TWorldObject* mesh) const override {
    for (int32_t i = 0; i < Inserts.Count(); ++i)
      if (Inserts.GetInsert(i)->GetObject() == mesh) return true;
    return false;
  }
  void ReplaceMesh(const TWorldObject* oldMesh, TWorldObject* newMesh) override {
    for (int32_t i = 0; i < Inserts.Count(); ++i)
      if (Inserts.GetInsert(i)->GetObject() == oldMesh) Inserts.GetInsert(i)->SetObject(newMesh);
  }
  TInsert* FindInsert(const TSimpleString& name, const TInsert* except) const override {
    for (int32_t i = 0; i < Inserts.Count(); ++i) {
      TInsert* insert = Inserts.GetInsert(i);
      if (insert != except && insert->GetName() == name) return insert;
    }
    return nullptr;
  }
  TSimpleString UniqueInsertName(const TSimpleString& name, const TInsert* except) override {
    return Inserts.UniqueName(name, except);
  }

  TInsertList Inserts;

private:
  float FWater;
};
