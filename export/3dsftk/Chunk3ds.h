#pragma once
// A 3D Studio scene held in memory as a tree of chunks, each with a 16-bit tag, its data block
// and its children, and the writing of such a tree with exact sizes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/3dsftk/File3ds.h"

// The values of one chunk's data, each kind in the order of the tag's file layout: integers
// (bytes, words, longs and every array count), floats, texts, and raw bytes. The layout of the
// tag (ChunkLayout3ds) says how they interleave in the file.
struct TChunkData3ds {
  std::vector<int64_t> ints;
  std::vector<float> floats;
  std::vector<std::string> texts;
  std::vector<uint8_t> bytes;
};

struct chunk3ds {
  uint16_t tag = 0;
  uint32_t size = 0;
  uint32_t position = 0;
  std::unique_ptr<TChunkData3ds> data;
  chunk3ds* sibling = nullptr;   // owned: the rest of the parent's children
  chunk3ds* children = nullptr;  // owned: the first child
  uint8_t readindex = NoContext3ds;
  uint8_t writeindex = NoContext3ds;
  uint32_t readserial = 0;  // the serial of the context readindex named when it was set

  chunk3ds() = default;
  chunk3ds(const chunk3ds&) = delete;
  chunk3ds& operator=(const chunk3ds&) = delete;
  // Frees the children and every later sibling (without deep recursion on long chains).
  ~chunk3ds();
};

// The file layout of a tag's data, as a string of field codes:
//   b u8, h i16, w u16, l i32, u u32 (all kept in ints); f float; s string ending in a 0 byte;
//   S 11-byte padded string; [..] a u16 count (kept in ints) and that many elements;
//   *u one u32 per element up to the chunk's end, no count; R raw bytes up to the chunk's end;
//   T.. a track: header (word flags, three longs, the last the key count, kept in ints), then
//   per key a key header (time and flags in ints, its optional floats) and the element.
// "" for a tag without data; nullptr for a tag without a layout of its own (raw bytes).
const char* ChunkLayout3ds(uint16_t tag);
// The longest text a reader accepts in a string of the tag.
uint32_t ChunkTextBound3ds(uint16_t tag);
int ChunkPriority3ds(uint16_t tag);

chunk3ds* InitChunk3ds();
chunk3ds* InitChunkAs3ds(uint16_t tag);
chunk3ds* InitChunkAndData3ds(uint16_t tag, TChunkData3ds** data = nullptr);
TChunkData3ds* InitChunkData3ds(chunk3ds* chunk);

chunk3ds* FindChunk3ds(chunk3ds* chunk, uint16_t tag);
chunk3ds* FindNextChunk3ds(chunk3ds* chunk, uint16_t tag);
void InsertChildChunk3ds(chunk3ds* parent, chunk3ds* child);
void AppendChildChunk3ds(chunk3ds* parent, chunk3ds* child);
chunk3ds* ReplaceOrAddChild3ds(chunk3ds* parent, uint16_t tag);
void ClearChunk3ds(chunk3ds* chunk);
void ReleaseChunk3ds(chunk3ds*& chunk);
void ReleaseChunkChain3ds(chunk3ds*& chunk);
chunk3ds* CopyChunk3ds(const chunk3ds* chunk);
void DisconnectChunk3ds(chunk3ds* chunk);

TChunkData3ds* ReadChunkData3ds(chunk3ds* chunk);
void WriteChunkData3ds(chunk3ds* chunk);
void CopyChunkData3ds(const chunk3ds* source, chunk3ds* target);
void FreeChunkData3ds(chunk3ds* chunk);
void FreeFileChunkData3ds(chunk3ds* chunk);
void WriteChunk3ds(chunk3ds* chunk, uint8_t index);
// Whether the chunk can (re)load its data from the file it was read from.
bool ChunkReadable3ds(const chunk3ds* chunk);
// Marks a chunk as read from (or rewritten to) the file in that slot.
void SetChunkReadContext3ds(chunk3ds* chunk, uint8_t index);
// Makes sure the data that the chunk's tag needs is in memory; false (with an error recorded)
// when it cannot be had, so that no chunk is written without its data.
bool EnsureChunkData3ds(chunk3ds* chunk);
int32_t ChunkChecksum3ds(chunk3ds* chunk);

// Chunk headers on the current context.
void WriteHeader3ds(uint16_t tag, uint32_t size);
void ReadHeader3ds(uint16_t& tag, uint32_t& size);
void FinishHeader3ds(int32_t start, int32_t end);

// Reads the data of a chunk of the given tag from the current context's position, taking at
// most limit bytes; false (with an error recorded) when the data does not fit or is malformed.
bool DecodeChunkData3ds(uint16_t tag, uint32_t limit, TChunkData3ds& out, uint32_t* consumed = nullptr);
// The children of chunk in order (a snapshot for loops that change nothing).
std::vector<chunk3ds*> ChildrenOf3ds(chunk3ds* chunk);
// The first text of a chunk's data, loading it when needed; empty when it has none.
std::string ChunkText3ds(chunk3ds* chunk);
