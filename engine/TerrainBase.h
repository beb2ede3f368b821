#pragma once
// The terrain of a world: it holds the placed inserts and answers the world's questions about
// them and about the water. The terrain kinds derive from it.
#include <cstdint>

#include "foundation/SimpleString.h"
#include "foundation/geometry/Vector.h"

class TWorld;
class TWorldObject;
class TInsert;

class TTerrainBase {
public:
  TTerrainBase(TWorld* world, float size, int32_t mapSize)
      : FWorld(world), FSizeX(size), FSizeZ(size), FMapWidth(mapSize), FMapHeight(mapSize) {}
  TTerrainBase(const TTerrainBase&) = delete;
  TTerrainBase& operator=(const TTerrainBase&) = delete;
  virtual ~TTerrainBase() = default;

  virtual bool IsUnderWater(const TVector3d& point) const = 0;
  // Whether any insert places the object.
  virtual bool IsMeshUsed(const TWorldObject* mesh) const = 0;
  // Every insert that places `oldMesh` places `newMesh` afterwards.
  virtual void ReplaceMesh(const TWorldObject* oldMesh, TWorldObject* newMesh) = 0;
  // An insert of that name other than `except`, or none.
  virtual TInsert* FindInsert(const TSimpleString& name, const TInsert* except) const = 0;

  TWorld* GetWorld() const { return FWorld; }
  float GetSizeX() const { return FSizeX; }
  float GetSizeZ() const { return FSizeZ; }
  int32_t GetMapWidth() const { return FMapWidth; }
  int32_t GetMapHeight() const { return FMapHeight; }

protected:
  TWorld* FWorld;
  float FSizeX;
  float FSizeZ;
  int32_t FMapWidth;
  int32_t FMapHeight;
};
