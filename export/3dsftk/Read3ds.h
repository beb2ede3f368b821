#pragma once
// Reading files back into chunk trees, turning material and mesh chunks back into records,
// and deleting and copying named objects and materials within and between databases.
#include <cstdint>

#include "export/3dsftk/Keyframer3ds.h"
#include "export/3dsftk/Material3ds.h"
#include "export/3dsftk/MeshObject3ds.h"

// Reads the chunk headers of a file opened for reading into a new tree; every chunk loads its
// data from the still open file on first use. Sizes, counts and nesting depth are checked
// against the file: an inconsistent, truncated or absurdly nested file records an error and
// leaves what was read.
void ReadChunkTree3ds(file3ds* file, chunk3ds*& root);
// Byte length of a chunk's data in its file (reading what it needs to measure it).
uint32_t SkipChunkData3ds(chunk3ds* chunk);

uint32_t GetMaterialCount3ds(database3ds* db);
void GetMaterialNameList3ds(database3ds* db, namelist3ds*& list);
void GetMaterialByIndex3ds(database3ds* db, uint32_t index, material3ds*& mat);
void GetMaterialByName3ds(database3ds* db, const char* name, material3ds*& mat);
void ReadMaterialEntry3ds(chunk3ds* chunk, material3ds*& mat);
void ReadTextureMap3ds(chunk3ds* mapchunk, texturemap3ds* map);
float ReadPercentage3ds(chunk3ds* chunk);

uint32_t GetMeshCount3ds(database3ds* db);
void GetMeshNameList3ds(database3ds* db, namelist3ds*& list);
void GetMeshByIndex3ds(database3ds* db, uint32_t index, mesh3ds*& mesh);
void GetMeshByName3ds(database3ds* db, const char* name, mesh3ds*& mesh);
void ReadMeshObject3ds(chunk3ds* object, mesh3ds*& mesh);
uint32_t CountMaterialGroups3ds(chunk3ds* chunk);

chunk3ds* FindObjectByIndexAndType3ds(database3ds* db, uint16_t tag, uint32_t index);
void DeleteObjectByIndexAndType3ds(database3ds* db, uint16_t tag, uint32_t index);
void DeleteNamedObjectByName3ds(database3ds* db, const char* name);
void DeleteMeshByIndex3ds(database3ds* db, uint32_t index);
void DeleteMeshByName3ds(database3ds* db, const char* name);
void CopyObjectByIndexAndType3ds(database3ds* target, database3ds* source, uint16_t tag, uint32_t index);
void CopyNamedObjectByName3ds(database3ds* target, database3ds* source, const char* name);
void CopyMeshByIndex3ds(database3ds* target, database3ds* source, uint32_t index);
void CopyMeshByName3ds(database3ds* target, database3ds* source, const char* name);
void DeleteMaterialByIndex3ds(database3ds* db, uint32_t index);
void DeleteMaterialByName3ds(database3ds* db, const char* name);
void CopyMaterialByIndex3ds(database3ds* target, database3ds* source, uint32_t index);
void CopyMaterialByName3ds(database3ds* target, database3ds* source, const char* name);
void CopyChunkTree3ds(const chunk3ds* source, chunk3ds*& target);
