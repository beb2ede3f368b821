#pragma once
// One 3D Studio scene: a chunk tree with the name lists of its objects, materials and keyframer
// nodes, created with its version chunks and written to an open file context.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/3dsftk/Chunk3ds.h"

struct TChunkListEntry3ds {
  std::string name;
  chunk3ds* chunk = nullptr;  // owned by the tree
};

struct TChunkList3ds {
  std::vector<TChunkListEntry3ds> list;
  uint32_t Count() const { return static_cast<uint32_t>(list.size()); }
};

struct database3ds {
  chunk3ds* topchunk = nullptr;  // owned
  bool objnamesdirty = true;
  bool matnamesdirty = true;
  bool nodenamesdirty = true;
  std::unique_ptr<TChunkList3ds> objnames;
  std::unique_ptr<TChunkList3ds> matnames;
  std::unique_ptr<TChunkList3ds> nodenames;

  database3ds() = default;
  database3ds(const database3ds&) = delete;
  database3ds& operator=(const database3ds&) = delete;
  ~database3ds() { ReleaseChunk3ds(topchunk); }
};

enum TDbType3ds : uint8_t { DbNone3ds = 0, MeshFile3ds = 1, ProjectFile3ds = 2, MaterialFile3ds = 3 };

void InitDatabase3ds(database3ds*& db);
void CreateMeshDatabase3ds(database3ds* db, uint8_t kind);
uint8_t GetDatabaseType3ds(const database3ds* db);
// Whether the database holds a scene (a mesh or a project file), or for the material form also
// a material library. A database without a root pushes ERR_INVALID_DATABASE, one of another kind
// ERR_WRONG_DATABASE.
bool CheckSceneDatabase3ds(database3ds* db);
bool CheckMaterialDatabase3ds(database3ds* db);
void PutDatabaseRelease3ds(database3ds* db, uint8_t release);
uint8_t GetDatabaseRelease3ds(database3ds* db);
uint8_t GetKfRelease3ds(chunk3ds* root);
void PutDatabase3ds(file3ds* file, database3ds* db);
void ReleaseDatabase3ds(database3ds*& db);

void UpdateObjectList3ds(database3ds* db);
void UpdateMaterialList3ds(database3ds* db);
void UpdateNodeTagList3ds(database3ds* db);
void MakeObjectListDirty3ds(database3ds* db);
void MakeMaterialListDirty3ds(database3ds* db);
void MakeNodeTagListDirt3ds(database3ds* db);
chunk3ds* FindNamedObject3ds(database3ds* db, const char* name);
chunk3ds* FindMaterialEntry3ds(database3ds* db, const char* name);
chunk3ds* FindMaterialEntryByIndex3ds(database3ds* db, uint32_t index);
void DisconnectDatabase3ds(database3ds* db);

// The section that holds a database's materials (the root itself for a material library) or
// its objects, made under the root when missing.
chunk3ds* FindOrAddMeshSection3ds(chunk3ds* root);
// A new chunk of the tag with a fresh data block, inserted under parent in priority order.
chunk3ds* AddDataChild3ds(chunk3ds* parent, uint16_t tag, TChunkData3ds** data = nullptr);
