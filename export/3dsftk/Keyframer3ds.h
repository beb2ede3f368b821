#pragma once
// Keyframer nodes: their numbering before a database is written, the parent names resolved
// after a file is read, lookups, deletion and copying, and the builders of keyframer chunks.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "export/3dsftk/Database3ds.h"

// One node of the 0xB000 section as the numbering sees it.
struct TNodeId3ds {
  int16_t id = -1;
  uint16_t tag = 0;
  std::string name;
  int16_t parentid = -1;
  bool hasinstance = false;
  std::string instance;
};
using TNodeIdList3ds = std::vector<TNodeId3ds>;

// A list of names handed to callers.
struct namelist3ds {
  uint32_t spaces = 0;  // capacity
  std::vector<std::string> list;
  uint32_t Count() const { return static_cast<uint32_t>(list.size()); }
};

void InitNameList3ds(namelist3ds*& list, uint32_t count);
void AddToNameList3ds(namelist3ds* list, const char* name);
void ReleaseNameList3ds(namelist3ds*& list);

bool IsNodeTag3ds(uint16_t tag);
void AssignNodeIds3ds(database3ds* db);
void ResolveNodeParents3ds(chunk3ds* root);
// The nodes of a tree's 0xB000 section with the ids and parent ids their chunks hold (all
// renumbered in order when any node has no id), as the reader resolves them.
TNodeIdList3ds GetNodeIdList3ds(chunk3ds* root);
void DumpNodeIdList3ds(const TNodeIdList3ds& list, FILE* stream);
void DumpNodeTree3ds(const TNodeIdList3ds& list, FILE* stream);
const TNodeId3ds* FindNodeById3ds(const TNodeIdList3ds& list, int16_t id);
const TNodeId3ds* FindNodeByName3ds(const TNodeIdList3ds& list, const std::string& name);

chunk3ds* FindNodeTagByNameAndType3ds(database3ds* db, const char* name, uint16_t tag);
chunk3ds* FindNodeTagByIndexAndType3ds(database3ds* db, uint32_t index, uint16_t tag);
uint32_t GetNodeCount3ds(database3ds* db, uint16_t tag);
void GetNodeNameList3ds(database3ds* db, uint16_t tag, namelist3ds*& list);
void DeleteNodeTagByIndexAndType3ds(database3ds* db, uint32_t index, uint16_t tag);
void DeleteNodeTagByNameAndType3ds(database3ds* db, const char* name, uint16_t tag);
void CopyNodeTagByIndexAndType3ds(database3ds* target, database3ds* source, uint32_t index, uint16_t tag);
void CopyNodeTagByNameAndType3ds(database3ds* target, database3ds* source, const char* name, uint16_t tag);
void FindAndClearNode3ds(database3ds* db, const char* name, uint16_t tag, chunk3ds*& xdata);

// Builders of keyframer chunks, each inserted in priority order.
chunk3ds* AddChunk3ds(uint16_t tag, chunk3ds* parent);
void AddNodeId3ds(chunk3ds* node);
void AddNodeHeader3ds(const char* name, uint16_t flags1, uint16_t flags2, const char* parentname, chunk3ds* node);
void AddParentName3ds(chunk3ds* chunk, const char* name);
std::string GetParentName3ds(chunk3ds* chunk);
struct TPoint3ds {
  float x = 0, y = 0, z = 0;
};
void AddPositionTrack3ds(uint32_t keycount, uint16_t flags, const TKeyHeader3ds* keys, const TPoint3ds* values, chunk3ds* node);
void AddColourTrack3ds(uint32_t keycount, uint16_t flags, const TKeyHeader3ds* keys, const TPoint3ds* values, chunk3ds* node);
void AddRollTrack3ds(uint32_t keycount, uint16_t flags, const TKeyHeader3ds* keys, const float* values, chunk3ds* node);
chunk3ds* AddTargetNode3ds(const char* name, uint16_t flags1, uint16_t flags2, const char* parentname, uint32_t keycount,
                           uint16_t trackflags, const TKeyHeader3ds* keys, const TPoint3ds* positions, bool camera,
                           chunk3ds* parent);
chunk3ds* FindNodeChunk3ds(chunk3ds* root, const char* name, uint16_t tag);
chunk3ds* FindOrAddKfData3ds(chunk3ds* root);
