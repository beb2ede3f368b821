#pragma once
// The placeholder terrain a reset world holds until its window installs the terrain it shows.
// Its grid of tile rows is never filled, so it draws nothing, holds no inserts and answers every
// query with nothing; it only loads the default textures.
#include <cstdint>

#include "engine/TerrainBase.h"
#include "foundation/SimpleList.h"

class TTileGrid : public TTerrainBase {
public:
  TTileGrid(TWorld* world, float size, int32_t mapSize, int32_t patchesPerTile, int32_t trianglePoolSize);
  ~TTileGrid() override;

  bool IsUnderWater(const TVector3d& point) const override { return false; }
  float GetWaterHeight() const override { return 0; }
  bool IsMeshUsed(const TWorldObject* mesh) const override { return false; }
  void ReplaceMesh(const TWorldObject* oldMesh, TWorldObject* newMesh) override {}
  TInsert* FindInsert(const TSimpleString& name, const TInsert* except) const override { return nullptr; }

  int32_t GetRowCount() const { return FRows.Count(); }
  int32_t GetPatchesPerTile() const { return FPatchesPerTile; }
  int32_t GetTrianglePoolSize() const { return FTrianglePoolSize; }

private:
  TSimpleList FRows;
  int32_t FPatchesPerTile;
  int32_t FTrianglePoolSize;
};
