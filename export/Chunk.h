#pragma once
// A tree of tagged binary chunks built in memory and written in one pass: each chunk is a
// 4-character tag, an int32 body size (own data plus every child with its 8-byte header, never
// its own header) and the body, all little-endian.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/SimpleList.h"

class TChunk;
class TIStreamBase;
class TOStreamBase;

// The child chunks of a chunk, owned.
class TChunkList : public TTemplateList<TChunk> {
public:
  ~TChunkList() override = default;
  // Child chunks are not split out of a read body: nothing is read.
  virtual TIStreamBase& Read(TIStreamBase& s) { return s; }
  virtual void Write(TOStreamBase& s) const;
  // The children's sizes with their headers.
  int32_t TotalSize() const;
};

class TChunk {
public:
  TChunk() = default;
  virtual ~TChunk() = default;
  TChunk(const TChunk&) = delete;
  TChunk& operator=(const TChunk&) = delete;

  // Sets the size of this chunk and of every chunk below it; returns it, plus 8 with the header.
  virtual int32_t ComputeSize(bool withHeader);
  // Reads the tag, the size and that many bytes as this chunk's data (the body is not split into
  // children). Throws EStreamFormatError for a negative size or one beyond the stream's end; the
  // chunk is unchanged then.
  virtual void Read(TIStreamBase& s);
  // Tag, size, data, then the children.
  virtual void Write(TOStreamBase& s) const;

  // The first four characters, a shorter text padded with spaces.
  void SetTag(const std::string& tag);
  // Room for that many bytes of data, so that a large chunk grows without copying itself.
  void Reserve(size_t bytes) { FData.reserve(bytes); }
  void AddInt(int32_t value);
  void AddFloat(float value);
  void AddByte(uint8_t value);
  // The characters and a 0 byte.
  void AddString(const std::string& text);
  // The chunk takes the child over; returns it.
  TChunk* AddChild(std::unique_ptr<TChunk> child);

  std::string Tag() const { return std::string(FTag, 4); }
  int32_t Size() const { return FSize; }
  const std::vector<uint8_t>& Data() const { return FData; }
  int32_t DataLength() const { return int32_t(FData.size()); }
  const TChunkList& Children() const { return FChildren; }

private:
  char FTag[4] = {0, 0, 0, 0};
  int32_t FSize = 0;
  std::vector<uint8_t> FData;
  TChunkList FChildren;
};
