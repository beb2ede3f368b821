#pragma once
// The object file (.kof): the data-file header named "KVObjects" with its own int32 version 0, a
// byte 0 and the world-objects stream uncompressed, without a checksum.
#include "foundation/FileContainer.h"

class TKorvalenWorld;
class TProgress;

class TObjectFileHeader : public TDataFileHeader {
public:
  static constexpr const char* HeaderName = "KVObjects";
  TObjectFileHeader() : TDataFileHeader(TSimpleString(HeaderName)) {}
};

// Writes the world's objects through a temporary file; false, leaving an existing file as it
// was, when any write fails.
bool SaveObjectFile(const char* path, TKorvalenWorld& world);
// Merges the file's objects into the world. False, with the world untouched, when the file
// cannot be read, is not an object file (another header name) or its stream does not load.
bool LoadObjectFile(const char* path, TKorvalenWorld& world);

enum class TObjectFileLoad { Loaded, Failed, Cancelled };
// The same with a progress that can cancel the load; cancelled, the world is as it was.
TObjectFileLoad LoadObjectFile(const char* path, TKorvalenWorld& world, TProgress* progress);
