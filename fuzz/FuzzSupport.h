#pragma once
// What the fuzz targets share: the input put into a file for the readers that take a path, and a
// world with a terrain that holds inserts, as the editor's world has, for the object readers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Insert.h"
#include "engine/TerrainBase.h"
#include "objects/KorvalenWorld.h"

namespace lwfuzz {

// Writes the bytes to this process's own scratch file with the given extension (".bmp", ...)
// and gives its path. The readers pick their format by extension, and parallel runs must not
// share a file, so the name holds the process id.
std::string WriteInput(const uint8_t* data, size_t size, const std::string& extension);

// A terrain that owns every insert it is given, with their descendants, so that the world
// stream's inserts have somewhere to go.
class TFuzzTerrain : public TTerrainBase {
public:
  explicit TFuzzTerrain(TWorld* world) : TTerrainBase(world, 1000, 64) {}
  bool IsUnderWater(const TVector3d&) const override { return false; }
  bool IsMeshUsed(const TWorldObject* mesh) const override;
  void ReplaceMesh(const TWorldObject* oldMesh, TWorldObject* newMesh) override;
  TInsert* FindInsert(const TSimpleString& name, const TInsert* except) const override;
  void RemoveAllInserts() override;
  void GetInserts(TSimpleList& list) const override;
  void AddInserts(const TSimpleList& list) override;

  TInsertList Inserts;
};

class TFuzzWorld : public TKorvalenWorld {
public:
  TFuzzWorld() { SetTerrain(std::make_unique<TFuzzTerrain>(this)); }
};

}  // namespace lwfuzz
